#pragma once
// Glob patterns for window and web-view labels: the whole label must match, case-sensitively.
// "*" matches any run of characters, "?" one character, "[abc]"/"[!a-z]" a class, "\x" a
// literal x.
#include <expected>
#include <string>
#include <string_view>

namespace brelvik::url {

class LabelGlob {
 public:
  static std::expected<LabelGlob, std::string> compile(std::string_view pattern);

  bool matches(std::string_view label) const;
  const std::string& pattern() const { return pattern_; }

 private:
  std::string pattern_;
  bool literal_ = true;  // no wildcard: a plain comparison
};

}  // namespace brelvik::url
