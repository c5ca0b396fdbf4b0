#include "context/semantic_version.h"

#include <charconv>

namespace brelvik::context {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
bool all_digits(std::string_view s) {
  for (char c : s)
    if (!is_digit(c)) return false;
  return !s.empty();
}

std::expected<std::uint64_t, std::string> parse_number(std::string_view s, std::string_view what) {
  if (!all_digits(s)) return std::unexpected(std::string(what) + " is not a number");
  if (s.size() > 1 && s[0] == '0')
    return std::unexpected(std::string(what) + " has a leading zero");
  std::uint64_t value = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || ptr != s.data() + s.size())
    return std::unexpected(std::string(what) + " is too large");
  return value;
}

std::expected<std::vector<std::string>, std::string> parse_identifiers(std::string_view s,
                                                                     bool numeric_rules) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = s.find('.', start);
    std::string_view id = s.substr(start, dot == std::string_view::npos ? s.npos : dot - start);
    if (id.empty()) return std::unexpected(std::string("empty identifier"));
    for (char c : id)
      if (!is_ident_char(c)) return std::unexpected("invalid character in identifier " + std::string(id));
    if (numeric_rules && all_digits(id) && id.size() > 1 && id[0] == '0')
      return std::unexpected("numeric identifier " + std::string(id) + " has a leading zero");
    out.emplace_back(id);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return out;
}

}  // namespace

std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text) {
  SemanticVersion v;
  std::string_view rest = text;
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    auto build = parse_identifiers(rest.substr(plus + 1), false);
    if (!build) return std::unexpected("build metadata: " + build.error());
    v.build = std::move(*build);
    rest = rest.substr(0, plus);
  }
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    auto pre = parse_identifiers(rest.substr(dash + 1), true);
    if (!pre) return std::unexpected("pre-release: " + pre.error());
    v.pre_release = std::move(*pre);
    rest = rest.substr(0, dash);
  }
  std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  const char* names[] = {"major version", "minor version", "patch version"};
  for (int i = 0; i < 3; ++i) {
    std::size_t dot = i < 2 ? rest.find('.') : rest.size();
    if (dot == std::string_view::npos)
      return std::unexpected(std::string("expected three dot-separated numbers in ") + std::string(text));
    auto n = parse_number(rest.substr(0, dot), names[i]);
    if (!n) return std::unexpected(n.error());
    *fields[i] = *n;
    rest = i < 2 ? rest.substr(dot + 1) : std::string_view();
  }
  return v;
}

int compare_precedence(const SemanticVersion& a, const SemanticVersion& b) {
  auto cmp = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
  if (int c = cmp(a.major, b.major)) return c;
  if (int c = cmp(a.minor, b.minor)) return c;
  if (int c = cmp(a.patch, b.patch)) return c;
  // A version with a pre-release part ranks below the same version without one.
  if (a.pre_release.empty() != b.pre_release.empty()) return a.pre_release.empty() ? 1 : -1;
  for (std::size_t i = 0; i < a.pre_release.size() && i < b.pre_release.size(); ++i) {
    const std::string& x = a.pre_release[i];
    const std::string& y = b.pre_release[i];
    bool xn = all_digits(x), yn = all_digits(y);
    if (xn && yn) {
      if (int c = cmp(x.size(), y.size())) return c;
      if (int c = cmp(x.compare(y), 0)) return c;
    } else if (xn != yn) {
      return xn ? -1 : 1;  // numeric identifiers rank below alphanumeric ones
    } else if (int c = cmp(x.compare(y), 0)) {
      return c;
    }
  }
  return cmp(a.pre_release.size(), b.pre_release.size());
}

std::string to_string(const SemanticVersion& v) {
  std::string s = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  for (std::size_t i = 0; i < v.pre_release.size(); ++i) s += (i ? "." : "-") + v.pre_release[i];
  for (std::size_t i = 0; i < v.build.size(); ++i) s += (i ? "." : "+") + v.build[i];
  return s;
}

}  // namespace brelvik::context
