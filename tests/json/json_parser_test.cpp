#include "json/json_parser.h"

#include <gtest/gtest.h>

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
      "18446744073709551616",
      "-9223372036854775808",
      "-9223372036854775809",
      "1.5",
      "-0.0",
      "1e2",
      "1E+2",
      "1e-2",
      "2.5e-3",
      "1e-400",
      "-1e-400",
      "123456789012345678901234567890",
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
      {"1e400", 1, 1, "number out of range"},
      {"-1e400", 1, 1, "number out of range"},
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

TEST(JsonParser, DepthLimit) {
  EXPECT_TRUE(parse_json_text("[[]]", 2));
  auto r = parse_json_text("[[[]]]", 2);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().too_deep);
  EXPECT_EQ(r.error().what, "nested deeper than 2 levels");
  EXPECT_EQ(r.error().column, 3u);
}

}  // namespace
}  // namespace brelvik::json
