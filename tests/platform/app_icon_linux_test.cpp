#include <gtest/gtest.h>

#include "platform/app_icon.h"

namespace brelvik::platform {
namespace {

TEST(AppIconLinux, TheEmbeddedIconDecodes) {
  auto icon = load_default_window_icon();
  ASSERT_TRUE(icon) << icon.error();
  EXPECT_EQ(icon->width, 256u);
  EXPECT_EQ(icon->height, 256u);
  ASSERT_EQ(icon->rgba.size(), 256u * 256u * 4u);
  // The corner is transparent, the printer body in the lower middle is opaque.
  EXPECT_EQ(icon->rgba[3], 0);
  EXPECT_EQ(icon->rgba[(200u * 256u + 128u) * 4u + 3u], 255);
}

TEST(AppIconLinux, BrokenPngIsRefused) {
  const std::vector<std::uint8_t> not_png = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_FALSE(decode_png(not_png));
  // A valid signature and header cut short.
  const std::vector<std::uint8_t> truncated = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                               'I', 'H', 'D', 'R', 0, 0};
  EXPECT_FALSE(decode_png(truncated));
  EXPECT_FALSE(decode_png({}));
}

}  // namespace
}  // namespace brelvik::platform
