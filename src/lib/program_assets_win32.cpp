#include "lib/program_assets.h"

namespace brelvik {

namespace {

// Every key is missing: pages come from the shop's server only.
class NoAssets final : public context::AssetProvider {
 public:
  void setup(desktop::App&) override {}
  std::optional<std::vector<std::uint8_t>> get(std::string_view) const override {
    return std::nullopt;
  }
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> entries()
      const override {
    return {};
  }
  context::CspHashes csp_hashes(std::string_view) const override { return {}; }
};

}  // namespace

std::unique_ptr<context::AssetProvider> program_assets() { return std::make_unique<NoAssets>(); }

}  // namespace brelvik
