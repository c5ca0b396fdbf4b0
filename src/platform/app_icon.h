#pragma once
// The application's own icon as RGBA pixels: on Windows from icon resource 32512 of the
// executable, elsewhere from the PNG compiled into the program.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace brelvik::platform {

// Four bytes a pixel, red first, rows from top to bottom.
struct RgbaImage {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Fails with a text saying why; the caller goes on without an icon.
std::expected<RgbaImage, std::string> load_default_window_icon();

// Windows: icon resource resource_id of the executable at the system's large-icon size, read as
// load_default_window_icon reads 32512. Exists for other icons of the program and its tests.
std::expected<RgbaImage, std::string> load_icon_resource(int resource_id);

// The icon size for a system large-icon metric: values below 1 become 32.
std::uint32_t icon_size_from_metric(int metric);

// Turns 32-bit BGRA rows into RGBA. When every alpha byte is 0, alpha comes from the mask rows
// (same layout): 255 where the mask pixel is 0, 0 elsewhere. An empty mask leaves alpha as is.
std::vector<std::uint8_t> bgra_to_rgba(std::span<const std::uint8_t> bgra,
                                       std::span<const std::uint8_t> mask_bgra);

// Decodes a PNG held in memory.
std::expected<RgbaImage, std::string> decode_png(std::span<const std::uint8_t> png);

}  // namespace brelvik::platform
