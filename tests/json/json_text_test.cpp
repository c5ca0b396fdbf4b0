/*
 * Pins the exact text that the JSON writing helpers produce for doubles, strings, unsigned
 * integers and optional strings. The append functions add to the end of a string the caller owns,
 * while json_string returns a new one.
 */
#include "json/json_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace brelvik::json {
namespace {

std::string dbl(double v) {
  std::string out;
  append_json_double(out, v);
  return out;
}

TEST(JsonDouble, ShortestDigitsInTheRepliesNotation) {
  // Whole numbers in plain notation keep a ".0", while exponent notation has neither that nor a
  // plus sign: 1e15 gives 1000000000000000.0 but 1e16 stays 1e16. 9999999999999998.0 is the last
  // double below that switch.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {2.0, "2.0"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {12.345, "12.345"},
      {1.234, "1.234"},
      {123456.789, "123456.789"},
      {0.000123, "0.000123"},
      // Plain notation starts at 1e-5...
      {1e-5, "0.00001"},
      {1.5e-5, "0.000015"},
      {9.99e-6, "9.99e-6"},
      {1e-6, "1e-6"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      // ...and ends before 1e16.
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e16"},
      {1.5e20, "1.5e20"},
      {-1e21, "-1e21"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dbl(c.value), c.text) << c.text;
    // NaN and the infinities are written as null, which cannot be read back as a number.
    if (std::isfinite(c.value)) {
      const std::string text = dbl(c.value);
      double back = 0;
      std::from_chars(text.data(), text.data() + text.size(), back);
      // Reading back must give exactly the same double, so too few digits would fail. Zero's sign
      // is covered only by the text comparison above, since -0.0 equals 0.0.
      EXPECT_EQ(back, c.value) << c.text;
    }
  }
}

TEST(JsonString, EscapesOnlyWhatJsonNeeds) {
  const struct {
    // A std::string, not a pointer, so that the case with a NUL inside keeps all 7 bytes.
    std::string in;
    const char* out;
  } cases[] = {
      {"", R"("")"},
      {"plain / text", R"("plain / text")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\spool", R"("C:\\spool")"},
      {"a\bb\tc\nd\fe\rf", R"("a\bb\tc\nd\fe\rf")"},
      {std::string("nul\0end", 7), R"("nul\u0000end")"},
      {"\x01\x1f", R"("\u0001\u001f")"},
      {"\x7f", "\"\x7f\""},
      {"Impresión lista ñ €", R"("Impresión lista ñ €")"},
      {"emoji \xF0\x9F\x98\x80", "\"emoji \xF0\x9F\x98\x80\""},
      // Not UTF-8: each bad piece becomes U+FFFD so the page always gets valid text.
      {"bad \xFF end", "\"bad \xEF\xBF\xBD end\""},
      {"cut \xC3", "\"cut \xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  // Bad bytes are not merged: the encoded surrogate ED A0 80 turns into three replacement
  // characters, one for each byte, while the lone C3 gives one.
  for (const auto& c : cases) EXPECT_EQ(json_string(c.in), c.out) << c.in;
}

TEST(JsonScalars, UnsignedAndOptional) {
  std::string out;
  append_json_uint(out, 0);
  out += ',';
  append_json_uint(out, std::numeric_limits<std::uint64_t>::max());
  out += ',';
  // An absent string becomes null and an empty one becomes "", so a reader can tell them apart.
  append_json_optional_string(out, std::nullopt);
  out += ',';
  append_json_optional_string(out, std::string());
  EXPECT_EQ(out, R"(0,18446744073709551615,null,"")");
}

}  // namespace
}  // namespace brelvik::json
