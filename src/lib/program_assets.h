#pragma once
// The assets this build compiles in, served at the local origin. The Linux build carries the
// launcher page, stored Brotli-compressed; the Windows toolchain has no Brotli, so the Windows
// build carries none and the local origin answers nothing there.
#include <memory>

#include "context/asset_provider.h"

namespace brelvik {

std::unique_ptr<context::AssetProvider> program_assets();

}  // namespace brelvik
