/*
 * Checks parse_json_text by comparing accepted texts with nlohmann's own parser and by holding
 * refusals to a table of messages and positions. A successful parse gives a json value, a failed
 * one an error with its text, line, column and a too_deep flag. Integers too big for 64 bits take
 * a second step: oversized_integer_text gives back their digits, and oversized_integers_to_doubles
 * then rewrites them in place, so the order of those two calls matters.
 */
#include "json/json_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace brelvik::json {
namespace {

using nlohmann::json;

TEST(JsonParser, ReadsWhatAStandardReaderReads) {
  const char* const texts[] = {
      "null",
      "true",
      "false",
      "0",
      "-0",
      "7",
      "-7",
      "18446744073709551615",
      "-9223372036854775808",
      "1.5",
      "-0.0",
      "1e2",
      "1E+2",
      "1e-2",
      "2.5e-3",
      "1e-400",
      "-1e-400",
      R"("")",
      R"("a\"b\\c\/d\b\f\n\r\t")",
      R"("\u00f1\u20ac\ud83d\ude00")",
      "\"ñ€😀\"",
      R"("\u0000")",
      "[]",
      "{}",
      " [ 1 , 2 ,[ ] , { } ] ",
      R"({"b":1,"a":[true,null],"c":{"d":"e"}})",
      R"({"a":1,"a":2})",
      "\t\r\n 5 \n",
  };
  for (const char* text : texts) {
    auto ours = parse_json_text(text, 128);
    ASSERT_TRUE(ours) << text << ": " << ours.error().what;
    const json theirs = json::parse(text);
    // Equality alone is too weak here: nlohmann treats 1 and 1.0 as equal, and -0.0 and 0.0 too.
    // The type check catches the first kind of mix-up and the dump, which prints the sign of zero,
    // the second.
    EXPECT_EQ(*ours, theirs) << text;
    EXPECT_EQ(ours->type(), theirs.type()) << text;
    EXPECT_EQ(ours->dump(), theirs.dump()) << text;
  }
}

TEST(JsonParser, RefusesWithPlaceAndReason) {
  const struct {
    const char* text;
    std::size_t line, column;
    const char* what;
  } cases[] = {
      {"", 1, 1, "unexpected end of input"},
      {R"(["\ud800"])", 1, 3, "unpaired surrogate escape \\ud800"},
      {R"(["\ud800\u0041"])", 1, 3, "unpaired surrogate escape \\ud800"},
      {R"(["\udc00"])", 1, 3, "unpaired surrogate escape \\udc00"},
      {"{\n\"a\":\"\\x\"}", 2, 6, "invalid escape in a string"},
      {R"("\u12")", 1, 2, "invalid \\u escape in a string"},
      {"\"a\nb\"", 1, 3, "unescaped control character in a string"},
      {"\"\xC3\x28\"", 1, 2, "invalid UTF-8 in a string"},
      {"\"\xED\xA0\x80\"", 1, 2, "invalid UTF-8 in a string"},
      {"\"abc", 1, 5, "unterminated string"},
      {"[1,]", 1, 4, "unexpected character ']'"},
      {"[1 2]", 1, 4, "unexpected character '2'"},
      {"{\"a\" 1}", 1, 6, "unexpected character '1'"},
      {"{1:2}", 1, 2, "unexpected character '1'"},
      {"[", 1, 2, "unexpected end of input"},
      {"01", 1, 2, "unexpected text after the value"},
      {"1.", 1, 3, "unexpected end of input"},
      {"-", 1, 2, "unexpected end of input"},
      {"1e", 1, 3, "unexpected end of input"},
      {"+1", 1, 1, "unexpected character '+'"},
      {"NaN", 1, 1, "unexpected character 'N'"},
      {"tru", 1, 1, "unexpected character 't'"},
      {"{} {}", 1, 4, "unexpected text after the value"},
      {"\xEF\xBB\xBF{}", 1, 1, "unexpected character 0xef"},
  };
  for (const auto& c : cases) {
    auto r = parse_json_text(c.text, 128);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().what, c.what) << c.text;
    EXPECT_EQ(r.error().line, c.line) << c.text;
    EXPECT_EQ(r.error().column, c.column) << c.text;
  }
}

TEST(JsonParser, IntegersBeyondSixtyFourBitsKeepTheirText) {
  const std::string long_digits = "1" + std::string(399, '0');
  // The first two are one step outside the 64-bit ranges: 2^64, and one below -2^63. The last has
  // 400 digits, more than a double can hold.
  const std::string texts[] = {"18446744073709551616", "-9223372036854775809",
                               "123456789012345678901234567890", long_digits};
  for (const std::string& text : texts) {
    // The brackets put the number inside a container, so the conversion below has to descend to
    // reach it.
    auto ours = parse_json_text("[" + text + "]", 128);
    ASSERT_TRUE(ours) << text;
    EXPECT_EQ(oversized_integer_text(ours->at(0)), text);
    // Handed on to a page, it is the number a script's reader makes of the same text.
    oversized_integers_to_doubles(*ours);
    // For the 400-digit text strtod returns infinity, so the converted element must be infinite
    // too.
    const double nearest = std::strtod(text.c_str(), nullptr);
    EXPECT_EQ(*ours, json::array({nearest})) << text;
  }
  // 64-bit integers and every other value are left alone.
  for (const char* text : {"18446744073709551615", "-9223372036854775808", "1.5", R"("12")"}) {
    auto value = parse_json_text(text, 128);
    ASSERT_TRUE(value) << text;
    EXPECT_FALSE(oversized_integer_text(*value)) << text;
  }
  // Twenty nines round to the double 1e20. The small integer under "c" must come through
  // unchanged.
  auto nested =
      parse_json_text(R"({"a":[99999999999999999999,{"b":-99999999999999999999}],"c":1})", 128);
  ASSERT_TRUE(nested);
  oversized_integers_to_doubles(*nested);
  EXPECT_EQ(*nested, json::parse(R"({"a":[1e20,{"b":-1e20}],"c":1})"));
}

TEST(JsonParser, NumbersBeyondTheRangeOfADouble) {
  // Kept apart from the comparison with nlohmann because its parser rejects numbers that overflow,
  // such as 1e400. In the last case the exponent itself does not fit in 64 bits.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"1e400", HUGE_VAL}, {"-1e400", -HUGE_VAL}, {"1.5E+309", HUGE_VAL},
      {"1e-400", 0.0},     {"-1e-400", -0.0},     {"0.1e99999999999999999999", HUGE_VAL},
  };
  for (const auto& c : cases) {
    auto r = parse_json_text(c.text, 128);
    ASSERT_TRUE(r) << c.text;
    // get<double>() would also convert an integer, so the stored type is checked first.
    ASSERT_TRUE(r->is_number_float()) << c.text;
    EXPECT_EQ(r->get<double>(), c.value) << c.text;
    // -0.0 == 0.0 holds, so only the sign bit shows that -1e-400 kept its minus.
    EXPECT_EQ(std::signbit(r->get<double>()), std::signbit(c.value)) << c.text;
  }
}

TEST(JsonParser, DepthLimit) {
  EXPECT_TRUE(parse_json_text("[[]]", 2));
  // The limit counts open containers: two are accepted, and the third bracket, at column 3, is
  // refused.
  auto r = parse_json_text("[[[]]]", 2);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().too_deep);
  EXPECT_EQ(r.error().what, "nested deeper than 2 levels");
  EXPECT_EQ(r.error().column, 3u);
}

}  // namespace
}  // namespace brelvik::json
