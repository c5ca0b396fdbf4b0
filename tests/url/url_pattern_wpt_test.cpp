// The URL Pattern cases of the web-platform-tests data that use only supported features.
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fixtures/test_paths.h"
#include "url/url.h"
#include "url/url_pattern.h"
#include "url/url_pattern_canonical.h"

namespace brelvik::url {
namespace {

using nlohmann::json;

// Indexed by UrlComponent, so the order must stay that of the enum; the names are also the keys in
// the data.
constexpr const char* kNames[] = {"protocol", "username", "password", "hostname",
                                  "port",     "pathname", "search",   "hash"};

// The data holds lone UTF-16 surrogate escapes, which strict JSON parsers refuse; browsers turn
// such strings into U+FFFD, so do the same before parsing.
std::string replace_lone_surrogates(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  auto hex4 = [&](std::size_t at, unsigned& v) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return false;
    v = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
      char c = text[i];
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + static_cast<unsigned>(d);
    }
    return true;
  };
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      out += "\\\\";
      i += 2;
      continue;
    }
    unsigned v = 0, w = 0;
    if (hex4(i, v) && v >= 0xD800 && v <= 0xDFFF) {
      if (v <= 0xDBFF && hex4(i + 6, w) && w >= 0xDC00 && w <= 0xDFFF) {
        out.append(text, i, 12);
        i += 12;
      } else {
        out += "\\uFFFD";
        i += 6;
      }
      continue;
    }
    out.push_back(text[i++]);
  }
  return out;
}

// Sets just the keys that are present, since an unset component differs from an empty one.
UrlPatternInit init_from(const json& o) {
  UrlPatternInit init;
  for (std::size_t i = 0; i < kUrlComponentCount; ++i)
    if (o.contains(kNames[i])) init[static_cast<UrlComponent>(i)] = o[kNames[i]].get<std::string>();
  if (o.contains("baseURL")) init.base_url = o["baseURL"].get<std::string>();
  return init;
}

enum class Outcome { kPass, kFail, kSkip };

// The test sorts skipped cases by the exact text of why, so "relative address" must be the same in
// both places.
struct CaseResult {
  Outcome outcome;
  std::string why;
};

// Runs one case in stages and returns at the first mismatch: create the pattern, compare its
// component strings, then match the input and compare the inputs and groups of the result. An
// expected_obj of "error" means that creation must fail.
CaseResult run_case(const json& c) {
  const json& args = c["pattern"];
  std::optional<std::string> base;
  UrlPatternOptions options;
  bool bad_arguments = false;
  // args holds the pattern, then an optional base string, then optional options. A string counts
  // as the base only in second place.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i].is_string() && i == 1) base = args[i].get<std::string>();
    else if (args[i].is_object()) options.ignore_case = args[i].value("ignoreCase", false);
    else bad_arguments = true;  // the script binding refuses this order
  }
  // Starts as a refusal, so bad arguments end up as a type error without a call to create.
  PatternResult<UrlPattern> pattern = std::unexpected(UrlPatternError{UrlPatternErrorKind::kTypeError, ""});
  if (!bad_arguments) {
    if (args.empty()) pattern = UrlPattern::create(UrlPatternInit{}, options);
    else if (args[0].is_string())
      pattern = UrlPattern::create(args[0].get<std::string>(),
                                   base ? std::optional<std::string_view>(*base) : std::nullopt, options);
    else if (base)
      pattern = std::unexpected(UrlPatternError{UrlPatternErrorKind::kTypeError, "base with init"});
    else
      pattern = UrlPattern::create(init_from(args[0]), options);
  }
  // Must come before the check for "error", or an unsupported pattern would pass as a rightly
  // refused one.
  if (!pattern && pattern.error().kind == UrlPatternErrorKind::kUnsupported)
    return {Outcome::kSkip, "unsupported"};
  // Null when the key is absent. The conditional makes a copy, which the const reference keeps
  // alive.
  const json& expected_obj = c.contains("expected_obj") ? c["expected_obj"] : json();
  if (expected_obj == "error") {
    if (pattern) return {Outcome::kFail, "pattern should be refused"};
    return {Outcome::kPass, ""};
  }
  if (!pattern) return {Outcome::kFail, "pattern refused: " + pattern.error().message};

  std::set<std::string> empty;
  if (c.contains("exactly_empty_components"))
    for (const auto& e : c["exactly_empty_components"]) empty.insert(e.get<std::string>());
  // The wanted string comes from the first source that has one. With the pattern {"pathname":
  // "/foo"} and no other keys in the case, pathname wants "/foo" and the other seven want "*".
  for (std::size_t i = 0; i < kUrlComponentCount; ++i) {
    std::string want;
    if (expected_obj.is_object() && expected_obj.contains(kNames[i])) {
      want = expected_obj[kNames[i]].get<std::string>();
    } else if (empty.contains(kNames[i])) {
      want = "";
    } else if (!args.empty() && args[0].is_object() && args[0].contains(kNames[i])) {
      want = args[0][kNames[i]].get<std::string>();
    } else if (base || (!args.empty() && (args[0].is_string() || args[0].contains("baseURL")))) {
      continue;  // taken from a base address or the string: the data states it when it matters
    } else {
      want = "*";
    }
    const std::string& got = pattern->pattern_string(static_cast<UrlComponent>(i));
    if (got != want) return {Outcome::kFail, std::string(kNames[i]) + " is " + got + ", want " + want};
  }

  if (!c.contains("inputs")) return {Outcome::kPass, ""};
  const json& inputs = c["inputs"];
  const json& expected = c.contains("expected_match") ? c["expected_match"] : json();
  UrlComponents parts;
  // An input that cannot be parsed counts as no match, while input_error marks a call that has to
  // be refused.
  bool no_match = false;
  bool input_error = false;
  if (inputs.empty()) {
    // test() with nothing: every part empty.
  } else if (inputs[0].is_string()) {
    std::optional<Url> base_url;
    if (inputs.size() > 1) {
      base_url = parse_url(inputs[1].get<std::string>());
      if (!base_url) no_match = true;
    }
    std::optional<Url> url = parse_url(inputs[0].get<std::string>());
    // parse_url is given no base, so a relative input with a valid base cannot be resolved here
    // and is set aside.
    if (!url && inputs.size() > 1 && !no_match) return {Outcome::kSkip, "relative address"};
    if (!url) no_match = true;
    if (url) {
      parts = {url->scheme, url->username, url->password, url->hostname(), url->port_text(),
               url->pathname(), url->query.value_or(""), url->fragment.value_or("")};
    }
  } else {
    if (inputs.size() > 1) {
      input_error = true;
    } else {
      // Empty defaults stand in for components the input leaves out, where a pattern would get
      // "*".
      UrlPatternInit defaults;
      for (std::size_t i = 0; i < kUrlComponentCount; ++i) defaults[static_cast<UrlComponent>(i)] = "";
      auto processed = pattern_detail::process_init(init_from(inputs[0]), pattern_detail::InitType::kUrl, &defaults);
      if (!processed) no_match = true;
      else
        for (std::size_t i = 0; i < kUrlComponentCount; ++i)
          parts[i] = processed->operator[](static_cast<UrlComponent>(i)).value_or("");
    }
  }
  if (expected == "error") return input_error ? CaseResult{Outcome::kPass, ""} : CaseResult{Outcome::kFail, "input should be refused"};
  if (input_error) return {Outcome::kFail, "input refused"};
  std::optional<UrlPatternResult> result;
  if (!no_match) result = pattern->exec(parts);
  // With no_match set, exec was not run and test on the parts could still say yes, so the two are
  // compared only for usable input.
  if (pattern->test(parts) != result.has_value() && !no_match) return {Outcome::kFail, "test and exec differ"};
  if (expected.is_null()) {
    if (result) return {Outcome::kFail, "matched, want no match"};
    return {Outcome::kPass, ""};
  }
  if (!result) return {Outcome::kFail, "no match"};
  for (std::size_t i = 0; i < kUrlComponentCount; ++i) {
    // Components the expected match does not name are not compared.
    if (!expected.contains(kNames[i])) continue;
    const json& want = expected[kNames[i]];
    const ComponentMatch& got = result->components[i];
    if (want.contains("input") && got.input != want["input"].get<std::string>())
      return {Outcome::kFail, std::string(kNames[i]) + " input " + got.input};
    if (want.contains("groups")) {
      json groups = json::object();
      // A group that took no part in the match has no value and becomes JSON null, which differs
      // from empty text.
      for (const auto& [name, value] : got.groups)
        groups[name] = value ? json(*value) : json(nullptr);
      if (groups != want["groups"]) return {Outcome::kFail, std::string(kNames[i]) + " groups " + groups.dump()};
    }
  }
  return {Outcome::kPass, ""};
}

TEST(UrlPatternConformance, SupportedCasesOfTheWebPlatformTests) {
  auto dir = test::shared_conformance_dir();
  if (!dir) GTEST_SKIP() << "conformance data not present";
  std::ifstream in(*dir / "wpt" / "urlpatterntestdata.json", std::ios::binary);
  if (!in) GTEST_SKIP() << "urlpatterntestdata.json not present";
  std::stringstream ss;
  ss << in.rdbuf();
  const json data = json::parse(replace_lone_surrogates(ss.str()));

  int passed = 0, skipped = 0, relative = 0;
  std::vector<std::string> failures;
  for (std::size_t i = 0; i < data.size(); ++i) {
    CaseResult r = run_case(data[i]);
    if (r.outcome == Outcome::kPass) ++passed;
    else if (r.outcome == Outcome::kSkip) (r.why == "relative address" ? relative : skipped)++;
    else failures.push_back("#" + std::to_string(i) + " " + data[i]["pattern"].dump() + ": " + r.why);
  }
  std::cout << "URL Pattern conformance: " << passed << " passed, " << failures.size()
            << " failed, " << skipped << " skipped for regular-expression groups, " << relative
            << " for relative addresses as input, of " << data.size() << "\n";
  // Reported after the loop, so the summary is printed and one bad case does not hide the rest.
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace brelvik::url
