#include "text/unicode.h"

#include <gtest/gtest.h>

namespace brelvik::text {
namespace {

TEST(Trim, RemovesUnicodeWhiteSpaceAtBothEnds) {
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"  abc \t\r\n", "abc"},
      {"\u00A0\u3000x y\u2028\u0085", "x y"},
      {"\u200Bx", "\u200Bx"},  // zero-width space has no White_Space property
      {"", ""},
      {" \t ", ""},
      {"\xFF \xFE", "\xFF \xFE"},  // invalid bytes are not white space
  };
  for (const auto& c : cases) EXPECT_EQ(trim(c.in), c.out) << c.in;
}

TEST(ToUpper, UsesFullCaseMapping) {
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"mettler", "METTLER"}, {"stra\u00DFe", "STRASSE"}, {"\u017F", "S"},
      {"\u00F1and\u00FA", "\u00D1AND\u00DA"}, {"\uFB01", "FI"}, {"\xC3", "\xC3"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_upper(c.in), c.out) << c.in;
}

TEST(DecodeUtf8Lossy, ReplacesMaximalInvalidSubparts) {
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"ok", "ok"},
      {"a\xFFz", "a\uFFFDz"},
      {"\xE2\x82", "\uFFFD"},          // truncated sequence is one subpart
      {"\xF0\x80\x80", "\uFFFD\uFFFD\uFFFD"},  // overlong lead: each byte on its own
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"0.5 kg\r\n", "0.5 kg\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_utf8_lossy(c.in), c.out) << c.in;
}

TEST(RemoveNul, DropsEveryNul) {
  EXPECT_EQ(remove_nul(std::string_view("\0a\0b\0", 5)), "ab");
}

}  // namespace
}  // namespace brelvik::text
