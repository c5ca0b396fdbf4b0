#pragma once
// What the application tells about its package.
#include <expected>
#include <string>
#include <string_view>

#include "context/semantic_version.h"

namespace brelvik::context {

struct PackageMetadata {
  std::string name{};
  SemanticVersion version{};
  std::string_view authors{};
  std::string_view description{};
  std::string_view package_name{};
};

// Fails only if the compiled-in version text does not parse.
std::expected<PackageMetadata, std::string> make_package_metadata();

}  // namespace brelvik::context
