/*
 * Pins decode_base64 as a strict decoder: padding is required, spare bits must be zero, and each
 * fault has an exact text, with the symbol's decimal byte value and offset where one symbol is to
 * blame.
 */
#include <gtest/gtest.h>

#include "text/base64.h"

namespace brelvik::text {
namespace {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(DecodeBase64, ValidTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"},
      {"Zm9vYmE=", "fooba"},
      {"Zm9vYmFy", "foobar"},
      {"G0AbYQA=", "\x1b\x40\x1b\x61"},  // 4 bytes, last one 0
  };
  for (auto [text, want] : cases) {
    auto got = decode_base64(text);
    ASSERT_TRUE(got.has_value()) << text << ": " << got.error();
    // want is a C string and ends at its first zero byte, so the decoded 0 of this row must be
    // written out.
    if (std::string_view(text) == "G0AbYQA=") {
      EXPECT_EQ(*got, (std::vector<std::uint8_t>{0x1b, 0x40, 0x1b, 0x61, 0x00}));
    } else {
      EXPECT_EQ(*got, bytes(want)) << text;
    }
  }
  // Covers the last two symbols of the alphabet: 62, 63, 62, 63 are 111110 111111 111110 111111,
  // which regroup to FB FF BF.
  auto all = decode_base64("+/+/");
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(*all, (std::vector<std::uint8_t>{0xFB, 0xFF, 0xBF}));
}

TEST(DecodeBase64, FaultsAndTheirTexts) {
  // Offsets count bytes, so "Ñ" fails on its first UTF-8 byte, 195. In "Zh==" the h is 33, or
  // 100001; a single byte needs only its top two bits, and the low four are not zero.
  const std::pair<std::string, const char*> cases[] = {
      {"Zm9v\nYmFy", "Invalid symbol 10, offset 4."},
      {"Zm9vYmFy\n", "Invalid symbol 10, offset 8."},
      {" Zm9v", "Invalid symbol 32, offset 0."},
      {"Zm9-", "Invalid symbol 45, offset 3."},  // URL-safe alphabet is not accepted
      {"Zm_v", "Invalid symbol 95, offset 2."},
      {"Zg=\n", "Invalid symbol 10, offset 3."},
      {"Ññ==", "Invalid symbol 195, offset 0."},
      {"Zh==", "Invalid last symbol 104, offset 1."},
      {"Zm9=", "Invalid last symbol 57, offset 2."},
      {"Zg", "Invalid padding"},
      {"Zm8", "Invalid padding"},
      {"Zg=", "Invalid padding"},
      {"Zg===", "Invalid padding"},
      {"Zm9v=", "Invalid padding"},
      {"Zm9v====", "Invalid padding"},
      {"====", "Invalid padding"},
      {"Zg==Zg==", "Invalid padding"},
      {"Zm=v", "Invalid padding"},
      {"Q=Q=", "Invalid padding"},
      {"QQ=Q", "Invalid padding"},
      {"Zm9vQ=Q=", "Invalid padding"},
      {"Q=Q", "Invalid input length: 1"},
      {"Z", "Invalid input length: 1"},
      {"Z===", "Invalid input length: 1"},
      {"Zm9vY", "Invalid input length: 5"},
  };
  for (const auto& [text, want] : cases) {
    auto got = decode_base64(text);
    ASSERT_FALSE(got.has_value()) << text;
    EXPECT_EQ(got.error(), want) << text;
  }
}

}  // namespace
}  // namespace brelvik::text
