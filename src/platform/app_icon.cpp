#include "platform/app_icon.h"

namespace brelvik::platform {

std::uint32_t icon_size_from_metric(int metric) {
  return metric < 1 ? 32u : static_cast<std::uint32_t>(metric);
}

std::vector<std::uint8_t> bgra_to_rgba(std::span<const std::uint8_t> bgra,
                                       std::span<const std::uint8_t> mask_bgra) {
  std::vector<std::uint8_t> out(bgra.begin(), bgra.end());
  const std::size_t pixels = out.size() / 4;
  bool any_alpha = false;
  for (std::size_t i = 0; i < pixels && !any_alpha; ++i) any_alpha = out[i * 4 + 3] != 0;
  if (!any_alpha && mask_bgra.size() >= pixels * 4) {
    for (std::size_t i = 0; i < pixels; ++i) {
      const std::uint8_t* m = &mask_bgra[i * 4];
      const bool mask_clear = m[0] == 0 && m[1] == 0 && m[2] == 0;
      out[i * 4 + 3] = mask_clear ? 255 : 0;
    }
  }
  for (std::size_t i = 0; i < pixels; ++i) std::swap(out[i * 4], out[i * 4 + 2]);
  return out;
}

}  // namespace brelvik::platform
