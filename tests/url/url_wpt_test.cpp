// The web-platform-tests URL data, for every case that an absolute parse without a base answers.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fixtures/test_paths.h"
#include "platform/idna.h"
#include "url/url.h"

namespace brelvik::url {
namespace {

constexpr const char* kAceNotValid =
    "the data predates the check of \"xn--\" labels: invalid Punycode, or a decoded label that "
    "is empty, mapped, disallowed or breaks the bidi or joiner rules";

// Cases whose expected host comes from Unicode data newer than the system's ICU (72 on Debian 12),
// or from an older edition of the rules.
const std::map<std::string, std::string>& known_failures() {
  // UTS #46 from 15.1 on maps these; ICU 72 implements the 15.0 tables.
  static const std::map<std::string, std::string> cases = {
      {"look\u180Eout.net", "U+180E is ignored in newer tables, disallowed in ICU 72"},
      {"look\u206Bout.net", "U+206B is ignored in newer tables, disallowed in ICU 72"},
      {"\u04C0.com", "U+04C0 maps to U+04CF in newer tables, disallowed in ICU 72"},
      {"\U0002F868.com", "U+2F868 maps to U+36FC in newer tables, disallowed in ICU 72"},
      {"\u2183.com", "U+2183 maps to U+2184 in newer tables, disallowed in ICU 72"},
      {"\u1E9E.com", "U+1E9E maps to U+00DF in newer tables, to \"ss\" in ICU 72"},
      {"\u1E9E.foo.com", "U+1E9E maps to U+00DF in newer tables, to \"ss\" in ICU 72"},
      // This edition of the data only lower-cases all-ASCII names; the current rules decode a
      // label that begins with "xn--" and refuse it unless it is a valid international label.
      {"http://a.b.c.xn--pokxncvks", kAceNotValid},
      {"http://a.b.c.XN--pokxncvks", kAceNotValid},
      {"http://a.b.c.Xn--pokxncvks", kAceNotValid},
      {"http://10.0.0.xn--pokxncvks", kAceNotValid},
      {"http://10.0.0.XN--pokxncvks", kAceNotValid},
      {"http://10.0.0.xN--pokxncvks", kAceNotValid},
      {"file://xn--/p", kAceNotValid},
      {"https://xn--/", kAceNotValid},
      {"xn--a", kAceNotValid},
      {"xn--a.xn--zca", kAceNotValid},
      {"xn--ls8h=", kAceNotValid},
      {"xn--1ug.example", kAceNotValid},
      {"xn--a-yoc", kAceNotValid},
      {"xn--zn7c.com", kAceNotValid},
      {"xn--0.com", kAceNotValid},
  };
  return cases;
}

// The data holds lone UTF-16 surrogate escapes, which JSON readers reject; browsers turn each
// into U+FFFD before the parser sees it.
std::string replace_lone_surrogates(const std::string& in) {
  auto hex4 = [&](std::size_t at, unsigned& v) {
    if (at + 4 > in.size()) return false;
    v = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
      const char c = in[i];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<unsigned>(c - '0');
      else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        v |= static_cast<unsigned>((c | 0x20) - 'a' + 10);
      else
        return false;
    }
    return true;
  };
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    if (in[i] != '\\' || i + 1 >= in.size()) {
      out.push_back(in[i++]);
      continue;
    }
    unsigned v = 0;
    if (in[i + 1] == 'u' && hex4(i + 2, v) && v >= 0xD800 && v <= 0xDFFF) {
      unsigned low = 0;
      if (v <= 0xDBFF && i + 11 < in.size() && in[i + 6] == '\\' && in[i + 7] == 'u' &&
          hex4(i + 8, low) && low >= 0xDC00 && low <= 0xDFFF) {
        out.append(in, i, 12);
        i += 12;
      } else {
        out += "\\uFFFD";
        i += 6;
      }
      continue;
    }
    out.append(in, i, 2);
    i += 2;
  }
  return out;
}

// Linux maps international names with ICU; the Windows build with the system's IdnToAscii, which
// under Wine is transitional ("ß" becomes "ss") and skips the bidi checks. Where the platform's
// IDNA is of that older kind, cases with non-ASCII input test it rather than this parser.
bool platform_idna_is_current() {
  const auto mapped = platform::domain_to_ascii("fa\u00DF.de");
  return mapped && *mapped == "xn--fa-hia.de";
}

bool has_non_ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

std::optional<nlohmann::json> load(const char* name) {
  auto dir = test::shared_conformance_dir();
  if (!dir) return std::nullopt;
  std::ifstream f(*dir / "wpt" / name, std::ios::binary);
  if (!f) return std::nullopt;
  std::stringstream ss;
  ss << f.rdbuf();
  return nlohmann::json::parse(replace_lone_surrogates(ss.str()));
}

// The scheme an input starts with, after the parser's own trimming; "" for a relative reference.
std::string leading_scheme(std::string_view s) {
  std::string t;
  for (char c : s) {
    if (c != '\t' && c != '\n' && c != '\r') t.push_back(c);
  }
  std::size_t b = 0;
  while (b < t.size() && static_cast<unsigned char>(t[b]) <= 0x20) ++b;
  std::size_t i = b;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (i >= t.size() || !alpha(t[i])) return {};
  std::string scheme;
  while (i < t.size() && (alpha(t[i]) || (t[i] >= '0' && t[i] <= '9') || t[i] == '+' ||
                          t[i] == '-' || t[i] == '.')) {
    scheme.push_back(static_cast<char>(t[i] | 0x20));
    ++i;
  }
  if (i >= t.size() || t[i] != ':') return {};
  return scheme;
}

// Whether the base could change the result: no scheme, or a special scheme equal to the base's.
bool depends_on_base(const nlohmann::json& c) {
  if (!c.contains("base") || c["base"].is_null()) return false;
  const std::string scheme = leading_scheme(c["input"].get<std::string>());
  if (scheme.empty()) return true;
  return is_special_scheme(scheme) && scheme == leading_scheme(c["base"].get<std::string>());
}

TEST(UrlConformance, UrlTestData) {
  auto data = load("urltestdata.json");
  if (!data) GTEST_SKIP() << "conformance data not present";
  const bool idna_current = platform_idna_is_current();
  int run = 0, passed = 0, known = 0, not_applicable = 0;
  for (const auto& c : *data) {
    if (!c.is_object() || depends_on_base(c)) continue;
    const std::string input = c["input"].get<std::string>();
    if (!idna_current && has_non_ascii(input)) {
      ++not_applicable;
      continue;
    }
    ++run;
    const auto parsed = parse_url(input);
    std::string mismatch;
    if (c.value("failure", false)) {
      if (parsed) mismatch = "expected failure, got " + parsed->href();
    } else if (!parsed) {
      mismatch = "unexpected failure, want " + c["href"].get<std::string>();
    } else {
      const std::pair<const char*, std::string> fields[] = {
          {"href", parsed->href()},          {"protocol", parsed->protocol()},
          {"username", parsed->username},    {"password", parsed->password},
          {"host", parsed->host_and_port()}, {"hostname", parsed->hostname()},
          {"port", parsed->port_text()},     {"pathname", parsed->pathname()},
          {"search", parsed->search()},      {"hash", parsed->hash()},
          {"origin", parsed->origin()},
      };
      for (const auto& [key, got] : fields) {
        if (c.contains(key) && c[key].get<std::string>() != got) {
          mismatch +=
              std::string(key) + ": got '" + got + "' want '" + c[key].get<std::string>() + "'; ";
        }
      }
    }
    const bool is_known = known_failures().contains(input);
    if (mismatch.empty()) {
      ++passed;
      if (is_known) std::cout << "known failure now passes: " << input << "\n";
    } else if (is_known) {
      ++known;
    } else {
      ADD_FAILURE() << "input '" << input << "': " << mismatch;
    }
  }
  std::cout << "urltestdata: " << passed << " of " << run << " passed, " << known
            << " known failures";
  if (not_applicable > 0) std::cout << ", " << not_applicable << " left to the platform's IDNA";
  std::cout << "\n";
  RecordProperty("passed", passed);
  RecordProperty("run", run);
  EXPECT_GT(run, 500);
}

TEST(UrlConformance, ToAscii) {
  auto data = load("toascii.json");
  if (!data) GTEST_SKIP() << "conformance data not present";
  const bool idna_current = platform_idna_is_current();
  int run = 0, passed = 0, known = 0, not_applicable = 0;
  for (const auto& c : *data) {
    if (!c.is_object()) continue;
    const std::string input = c["input"].get<std::string>();
    if (!idna_current && has_non_ascii(input)) {
      ++not_applicable;
      continue;
    }
    ++run;
    const auto parsed = parse_url("https://" + input + "/x");
    std::string mismatch;
    if (c["output"].is_null()) {
      if (parsed) mismatch = "expected failure, got " + parsed->hostname();
    } else if (!parsed) {
      mismatch = "unexpected failure";
    } else if (parsed->hostname() != c["output"].get<std::string>() || parsed->pathname() != "/x") {
      mismatch = "got '" + parsed->hostname() + "'";
    }
    const bool is_known = known_failures().contains(input);
    if (mismatch.empty()) {
      ++passed;
      if (is_known) std::cout << "known failure now passes: " << input << "\n";
    } else if (is_known) {
      ++known;
      std::cout << "known failure: " << input << ": " << known_failures().at(input) << "\n";
    } else {
      ADD_FAILURE() << "toascii '" << input << "': " << mismatch << " want " << c["output"].dump();
    }
  }
  std::cout << "toascii: " << passed << " of " << run << " passed, " << known << " known failures";
  if (not_applicable > 0) std::cout << ", " << not_applicable << " left to the platform's IDNA";
  std::cout << "\n";
  EXPECT_GT(run, 20);
}

}  // namespace
}  // namespace brelvik::url
