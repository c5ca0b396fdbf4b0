#pragma once
// Semantic Versioning 2.0.0: MAJOR.MINOR.PATCH[-pre.release][+build.meta].
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace brelvik::context {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;
  std::vector<std::string> build;

  bool operator==(const SemanticVersion&) const = default;
};

std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text);

// Precedence by the rules of Semantic Versioning: build metadata plays no part.
int compare_precedence(const SemanticVersion& a, const SemanticVersion& b);

std::string to_string(const SemanticVersion& v);

}  // namespace brelvik::context
