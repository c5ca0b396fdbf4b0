#pragma once
// The pages the application carries inside itself, served at the local origin.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brelvik::desktop {

class App;

class AssetProvider {
 public:
  virtual ~AssetProvider() = default;
  // Called once when the application has been built.
  virtual void setup(App&) {}
  // The asset's content for its key (a URL path with a leading "/"), or nothing.
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
  // Every asset as it is stored (not decoded).
  virtual void for_each(
      const std::function<void(std::string_view key, std::span<const std::uint8_t> stored)>& fn)
      const = 0;
  // Content-security hashes for an HTML asset.
  virtual std::vector<std::string> csp_hashes(std::string_view /*html_key*/) const { return {}; }
};

}  // namespace brelvik::desktop
