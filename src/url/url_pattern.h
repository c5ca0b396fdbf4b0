#pragma once
// URL Pattern (the WHATWG URL Pattern Standard): the constructor-string parser, the pattern
// parser of each component and matching. Fixed text, named groups, segment and full wildcards,
// group modifiers (?, *, +), {...} groups with prefix and suffix, and the ignore-case option are
// supported; a pattern with a custom regular-expression group "(...)" other than the ones the
// standard uses for the wildcards answers kUnsupported.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brelvik::url {

enum class UrlPatternErrorKind {
  kTypeError,    // the standard throws a TypeError
  kUnsupported,  // valid by the standard, but uses a feature this matcher does not have
};

struct UrlPatternError {
  UrlPatternErrorKind kind;
  std::string message;
};

template <class T>
using PatternResult = std::expected<T, UrlPatternError>;

// Index order of the eight components everywhere below.
enum class UrlComponent : std::uint8_t {
  kProtocol, kUsername, kPassword, kHostname, kPort, kPathname, kSearch, kHash
};
inline constexpr std::size_t kUrlComponentCount = 8;

// A URLPatternInit dictionary: each member absent or a text.
struct UrlPatternInit {
  std::optional<std::string> protocol, username, password, hostname, port, pathname, search, hash;
  std::optional<std::string> base_url;

  std::optional<std::string>& operator[](UrlComponent c);
  const std::optional<std::string>& operator[](UrlComponent c) const;
};

struct UrlPatternOptions {
  bool ignore_case = false;
};

// One parsed piece of a component's pattern.
struct PatternPart {
  enum class Type : std::uint8_t { kFixedText, kRegexp, kSegmentWildcard, kFullWildcard };
  enum class Modifier : std::uint8_t { kNone, kOptional, kZeroOrMore, kOneOrMore };
  Type type = Type::kFixedText;
  Modifier modifier = Modifier::kNone;
  std::string value;  // fixed text, or the regexp of a kRegexp part
  std::string name;   // group name; numbers for unnamed groups
  std::string prefix;
  std::string suffix;
};

// The text of an address split into the parts a pattern matches, already canonical (as the URL
// parser gives them: lower-case host, default port dropped).
using UrlComponents = std::array<std::string, kUrlComponentCount>;

struct ComponentMatch {
  std::string input;
  std::vector<std::pair<std::string, std::optional<std::string>>> groups;
};

struct MatchNode;

class CompiledComponent {
 public:
  static PatternResult<CompiledComponent> compile(std::string_view pattern, UrlComponent which,
                                                  const UrlPatternOptions& options);
  // From parsed parts; kUnsupported when a part is a custom regular expression.
  static PatternResult<CompiledComponent> from_parts(std::vector<PatternPart> parts,
                                                     std::string pattern_string,
                                                     std::string_view delimiter, bool ignore_case,
                                                     UrlComponent which);
  const std::string& pattern_string() const { return pattern_string_; }
  bool has_regexp_groups() const { return has_regexp_groups_; }
  bool test(std::string_view input) const;
  // The group values of a match, or nothing.
  std::optional<ComponentMatch> exec(std::string_view input) const;

 private:
  bool match(std::string_view input, std::vector<std::optional<std::string_view>>* groups) const;
  std::vector<PatternPart> parts_;
  std::shared_ptr<const std::vector<MatchNode>> program_;
  std::string fixed_text_;
  std::vector<std::string> group_names_;
  std::string pattern_string_;
  std::string segment_delimiter_;  // what a segment wildcard may not cross ("/" or "." or none)
  std::size_t capture_count_ = 0;
  bool ignore_case_ = false;
  bool has_regexp_groups_ = false;
  bool match_anything_ = false;  // the pattern is exactly "*"
  bool fixed_only_ = false;      // no groups: a plain comparison
};

struct UrlPatternResult {
  std::array<ComponentMatch, kUrlComponentCount> components;
};

class UrlPattern {
 public:
  // new URLPattern(string, baseURL?, options)
  static PatternResult<UrlPattern> create(std::string_view input,
                                          std::optional<std::string_view> base_url = std::nullopt,
                                          const UrlPatternOptions& options = {});
  // new URLPattern(init, options)
  static PatternResult<UrlPattern> create(const UrlPatternInit& init,
                                          const UrlPatternOptions& options = {});

  const CompiledComponent& component(UrlComponent c) const {
    return components_[static_cast<std::size_t>(c)];
  }
  const std::string& pattern_string(UrlComponent c) const { return component(c).pattern_string(); }
  bool has_regexp_groups() const;

  // Matches canonical address parts, as the access check does for every call.
  bool test(const UrlComponents& url) const;
  std::optional<UrlPatternResult> exec(const UrlComponents& url) const;

 private:
  static PatternResult<UrlPattern> create_from_init(const UrlPatternInit& init,
                                                    const UrlPatternOptions& options);
  std::array<CompiledComponent, kUrlComponentCount> components_;
};

// Parses a constructor string into its init dictionary (the standard's constructor string
// parser). Exposed for the pattern of the access table and for tests.
PatternResult<UrlPatternInit> parse_constructor_string(std::string_view input);

// Parses one component's pattern into parts; encoding canonicalizes fixed text.
PatternResult<std::vector<PatternPart>> parse_pattern_string(std::string_view input,
                                                             UrlComponent which,
                                                             bool ignore_case_flag = false);

}  // namespace brelvik::url
