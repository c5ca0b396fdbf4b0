#pragma once
// What the desktop layer asks of the application's embedded assets. The asset map of start-up
// implements it; the context owns it on the heap.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brelvik::desktop {
class App;
}

namespace brelvik::context {

struct CspHashes {
  std::vector<std::string> global;
  std::vector<std::string> page;
};

class AssetProvider {
 public:
  virtual ~AssetProvider() = default;
  // Called once the application is built.
  virtual void setup(desktop::App& app) = 0;
  // The asset's content (decoded), or nothing. Keys are URL paths with a leading "/".
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
  // Every asset as key and stored bytes (as kept, not decoded).
  virtual std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> entries()
      const = 0;
  // Content-security hashes for the key of an HTML asset.
  virtual CspHashes csp_hashes(std::string_view html_key) const = 0;
};

}  // namespace brelvik::context
