/*
 * Checks conversion between UTF-8 and UTF-16 both ways, with U+FFFD standing in for invalid input.
 */
#include <gtest/gtest.h>

#include "text/utf16.h"

namespace brelvik::text {
namespace {

TEST(Utf16, RoundTripAndLoneSurrogates) {
  EXPECT_EQ(to_utf16("Caja Ñandú €😀"), u"Caja Ñandú €😀");
  EXPECT_EQ(from_utf16_lossy(u"Caja Ñandú €😀"), "Caja Ñandú €😀");
  const char16_t lone[] = {u'A', 0xD800, u'B', 0xDC00, 0};
  EXPECT_EQ(from_utf16_lossy(lone), "A\uFFFDB\uFFFD");
  const char16_t reversed[] = {0xDC00, 0xD800, 0};
  EXPECT_EQ(from_utf16_lossy(reversed), "\uFFFD\uFFFD");
  // Split because \xFF would otherwise take the b as another hex digit.
  EXPECT_EQ(to_utf16("a\xFF" "b"), u"a\uFFFDb");
}

}  // namespace
}  // namespace brelvik::text
