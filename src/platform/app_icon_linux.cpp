#include <csetjmp>
#include <cstddef>
#include <cstring>
#include <memory>

#include <png.h>

#include "platform/app_icon.h"

namespace brelvik::embedded {
extern const unsigned char app_icon_png[];
extern const std::size_t app_icon_png_size;
}  // namespace brelvik::embedded

namespace brelvik::platform {

namespace {
struct PngReader {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
};

void read_bytes(png_structp png, png_bytep out, png_size_t count) {
  auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
  if (r->data.size() - r->pos < count) png_error(png, "truncated PNG");
  std::memcpy(out, r->data.data() + r->pos, count);
  r->pos += count;
}

void on_warning(png_structp, png_const_charp) {}
}  // namespace

// libpng reports errors by longjmp: nothing with a destructor lives between setjmp and the
// calls that may jump, and the pixel buffer is sized before the jump point.
std::expected<RgbaImage, std::string> decode_png(std::span<const std::uint8_t> data) {
  if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0)
    return std::unexpected(std::string("not a PNG image"));
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, on_warning);
  if (!png) return std::unexpected(std::string("cannot create a PNG reader"));
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::unexpected(std::string("cannot create a PNG reader"));
  }
  // Everything that changes after setjmp lives behind a pointer that does not.
  struct State {
    PngReader reader;
    RgbaImage image;
    std::vector<png_bytep> rows;
  };
  auto state = std::make_unique<State>();
  state->reader = PngReader{data, 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::unexpected(std::string("invalid PNG image"));
  }
  png_set_read_fn(png, &state->reader, read_bytes);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || width > 4096 || height > 4096) png_error(png, "size");
  // Everything to 8-bit RGBA.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) png_error(png, "layout");
  state->image.width = width;
  state->image.height = height;
  state->image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  state->rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    state->rows[y] = state->image.rgba.data() + static_cast<std::size_t>(y) * width * 4;
  png_read_image(png, state->rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return std::move(state->image);
}


// The largest image of the icon set: window managers scale it down for their own sizes.
std::expected<RgbaImage, std::string> load_default_window_icon() {
  return decode_png({embedded::app_icon_png, embedded::app_icon_png_size});
}

}  // namespace brelvik::platform
