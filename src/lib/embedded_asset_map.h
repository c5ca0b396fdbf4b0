#pragma once
// The assets compiled into the program: stored Brotli-compressed, decompressed per request.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "context/asset_provider.h"

namespace brelvik {

struct EmbeddedAsset {
  std::string_view key;
  std::span<const std::uint8_t> brotli;
};

class EmbeddedAssetMap final : public context::AssetProvider {
 public:
  explicit EmbeddedAssetMap(std::vector<EmbeddedAsset> entries) : entries_(std::move(entries)) {}

  // Nothing to prepare.
  void setup(desktop::App&) override {}
  // Exact, case-sensitive key; data that fails to decompress counts as not found.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> entries() const override;
  // The map carries no content-security hashes.
  context::CspHashes csp_hashes(std::string_view) const override { return {}; }

 private:
  std::vector<EmbeddedAsset> entries_;
};

// The program's map: the one entry "/index.html", the launcher page.
EmbeddedAssetMap build_embedded_asset_map();

// Streams Brotli data through 4,096-byte input and output buffers; nothing on corrupt or
// truncated data.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> data);

}  // namespace brelvik
