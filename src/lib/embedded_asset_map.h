#pragma once
// The assets compiled into the program: stored Brotli-compressed, decompressed per request.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "desktop/asset_provider.h"

namespace brelvik {

struct EmbeddedAsset {
  std::string_view key;
  std::span<const std::uint8_t> brotli;
};

class EmbeddedAssetMap final : public desktop::AssetProvider {
 public:
  explicit EmbeddedAssetMap(std::vector<EmbeddedAsset> entries) : entries_(std::move(entries)) {}

  // Exact, case-sensitive key; data that fails to decompress counts as not found.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;
  void for_each(const std::function<void(std::string_view, std::span<const std::uint8_t>)>& fn)
      const override;

 private:
  std::vector<EmbeddedAsset> entries_;
};

// The program's map: the one entry "/index.html", the launcher page.
EmbeddedAssetMap build_embedded_asset_map();

// Streams Brotli data through 4,096-byte input and output buffers; nothing on corrupt or
// truncated data.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> data);

}  // namespace brelvik
