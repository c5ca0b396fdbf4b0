#include "context/package_metadata.h"

#include "build_config.h"
#include "context/application_config.h"

namespace brelvik::context {

std::expected<PackageMetadata, std::string> make_package_metadata() {
  auto version = parse_semantic_version(std::string(build::kVersion));
  if (!version) return std::unexpected("version " + std::string(build::kVersion) + ": " + version.error());
  return PackageMetadata{
      .name = std::string(kProductName),
      .version = std::move(*version),
      .authors = kCompanyName,
      .description = "Brelvik Print: Impresor automatico silencioso ESC/POS USB y Red LAN con "
                     "personalizador de tickets",
      .package_name = "brelvik-print",
  };
}

}  // namespace brelvik::context
