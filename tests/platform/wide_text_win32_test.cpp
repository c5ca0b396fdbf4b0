/*
 * Checks the conversion between UTF-8 and UTF-16 both ways, and that undecodable input becomes
 * U+FFFD while the text around it survives.
 */
#include <gtest/gtest.h>

#include "platform/wide_text.h"

namespace brelvik::platform {
namespace {

TEST(WideText, RoundTripsAndReplacesUnpairedSurrogates) {
  EXPECT_EQ(to_wide("Brelvik · ñ €"), L"Brelvik \u00b7 \u00f1 \u20ac");
  EXPECT_EQ(to_wide("\xF0\x9F\x96\xA8"), std::wstring(L"\xD83D\xDDA8"));
  EXPECT_EQ(from_wide(std::wstring(L"\xD83D\xDDA8")), "\xF0\x9F\x96\xA8");
  // The literal is split because "\xFFb" would be read as one longer hex escape.
  EXPECT_EQ(to_wide("a\xFF"
                    "b"),
            L"a\uFFFDb");
  const std::wstring lone_high = {L'x', wchar_t(0xD800), L'y'};
  const std::wstring lone_low = {wchar_t(0xDC00)};
  const std::wstring high_at_end = {L'z', wchar_t(0xDBFF)};
  EXPECT_EQ(from_wide(lone_high), "x\xEF\xBF\xBDy");
  EXPECT_EQ(from_wide(lone_low), "\xEF\xBF\xBD");
  EXPECT_EQ(from_wide(high_at_end), "z\xEF\xBF\xBD");
  // The length 10 takes in the NUL and the four characters after it.
  EXPECT_EQ(from_wide_until_nul(std::wstring(L"EPSON\0junk", 10)), "EPSON");
  EXPECT_EQ(from_wide_until_nul(L"sin fin"), "sin fin");
}

}  // namespace
}  // namespace brelvik::platform
