#include <gtest/gtest.h>

#include "platform/app_icon.h"

namespace brelvik::platform {
namespace {

// The patterns of icons/make_test_icons.py.
constexpr std::uint32_t kSize = 32;
std::uint8_t red(std::uint32_t, std::uint32_t) { return 200; }
std::uint8_t green(std::uint32_t, std::uint32_t y) { return static_cast<std::uint8_t>(y * 8); }
std::uint8_t blue(std::uint32_t x, std::uint32_t) { return static_cast<std::uint8_t>(x * 8); }
bool masked(std::uint32_t x, std::uint32_t y) { return (x + y) % 3 == 0; }

const std::uint8_t* pixel(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  return &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

TEST(IconResource, AlphaFromTheMaskWhenTheColourHasNone) {
  auto image = load_icon_resource(201);
  ASSERT_TRUE(image.has_value()) << image.error();
  ASSERT_EQ(image->width, kSize);
  ASSERT_EQ(image->height, kSize);
  ASSERT_EQ(image->rgba.size(), kSize * kSize * 4);
  for (std::uint32_t y = 0; y < kSize; ++y) {
    for (std::uint32_t x = 0; x < kSize; ++x) {
      const std::uint8_t* p = pixel(*image, x, y);
      SCOPED_TRACE(::testing::Message() << "x=" << x << " y=" << y);
      EXPECT_EQ(p[3], masked(x, y) ? 0 : 255);
      if (!masked(x, y)) {
        EXPECT_EQ(p[0], red(x, y));
        EXPECT_EQ(p[1], green(x, y));
        EXPECT_EQ(p[2], blue(x, y));
      }
      if (HasFailure()) return;
    }
  }
}

TEST(IconResource, OwnAlphaIsKeptAndRowsAreTopDown) {
  auto image = load_icon_resource(202);
  ASSERT_TRUE(image.has_value()) << image.error();
  ASSERT_EQ(image->width, kSize);
  ASSERT_EQ(image->rgba.size(), kSize * kSize * 4);
  for (std::uint32_t y = 0; y < kSize; ++y) {
    for (std::uint32_t x = 0; x < kSize; ++x) {
      const std::uint8_t* p = pixel(*image, x, y);
      SCOPED_TRACE(::testing::Message() << "x=" << x << " y=" << y);
      EXPECT_EQ(p[0], red(x, y));
      EXPECT_EQ(p[1], green(x, y));
      EXPECT_EQ(p[2], blue(x, y));
      EXPECT_EQ(p[3], x * 8 + 3);
      if (HasFailure()) return;
    }
  }
}

TEST(IconResource, MonochromeAndMissingIconsAreRefused) {
  auto mono = load_icon_resource(203);
  ASSERT_FALSE(mono.has_value());
  EXPECT_EQ(mono.error(), "monochrome icons are not supported");
  auto missing = load_icon_resource(299);
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().starts_with("LoadImageW (Win32 error ")) << missing.error();
}

// Every Windows executable carries the application's icon group.
TEST(IconResource, DefaultWindowIconFromTheApplicationGroup) {
  auto image = load_default_window_icon();
  ASSERT_TRUE(image.has_value()) << image.error();
  EXPECT_EQ(image->width, 32u);
  EXPECT_EQ(image->height, 32u);
  ASSERT_EQ(image->rgba.size(), 32u * 32u * 4u);
  bool opaque = false, clear = false;
  for (std::size_t i = 3; i < image->rgba.size(); i += 4) {
    opaque = opaque || image->rgba[i] == 255;
    clear = clear || image->rgba[i] == 0;
  }
  EXPECT_TRUE(opaque);
  EXPECT_TRUE(clear);
}

}  // namespace
}  // namespace brelvik::platform
