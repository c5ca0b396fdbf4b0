#include "lib/program_assets.h"

#include "lib/embedded_asset_map.h"

namespace brelvik {

std::unique_ptr<context::AssetProvider> program_assets() {
  return std::make_unique<EmbeddedAssetMap>(build_embedded_asset_map());
}

}  // namespace brelvik
