#pragma once
// The assets this build compiles in, served at the local origin: the launcher page, stored
// Brotli-compressed and decompressed per request.
#include <memory>

#include "context/asset_provider.h"

namespace brelvik {

std::unique_ptr<context::AssetProvider> program_assets();

}  // namespace brelvik
