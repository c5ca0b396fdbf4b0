#include "platform/app_icon.h"

#include <gtest/gtest.h>

namespace brelvik::platform {
namespace {

TEST(AppIcon, SizeFromTheSystemMetric) {
  EXPECT_EQ(icon_size_from_metric(0), 32u);
  EXPECT_EQ(icon_size_from_metric(-5), 32u);
  EXPECT_EQ(icon_size_from_metric(1), 1u);
  EXPECT_EQ(icon_size_from_metric(48), 48u);
}

TEST(AppIcon, ColourPixelsBecomeRgba) {
  // Two pixels, blue-green-red-alpha.
  const std::vector<std::uint8_t> bgra = {1, 2, 3, 200, 4, 5, 6, 0};
  EXPECT_EQ(bgra_to_rgba(bgra, {}), (std::vector<std::uint8_t>{3, 2, 1, 200, 6, 5, 4, 0}));
}

TEST(AppIcon, AllTransparentColourTakesAlphaFromTheMask) {
  const std::vector<std::uint8_t> bgra = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
  // Mask: black (0) is opaque, white transparent.
  const std::vector<std::uint8_t> mask = {0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0};
  EXPECT_EQ(bgra_to_rgba(bgra, mask),
            (std::vector<std::uint8_t>{3, 2, 1, 255, 6, 5, 4, 0, 9, 8, 7, 255}));
  // One pixel with alpha: the mask is not used.
  const std::vector<std::uint8_t> some_alpha = {1, 2, 3, 0, 4, 5, 6, 9};
  EXPECT_EQ(bgra_to_rgba(some_alpha, mask), (std::vector<std::uint8_t>{3, 2, 1, 0, 6, 5, 4, 9}));
}

}  // namespace
}  // namespace brelvik::platform
