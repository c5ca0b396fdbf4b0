#include "desktop/invoke_args_parser.h"

#include <gtest/gtest.h>

namespace brelvik::desktop {
namespace {

TEST(InvokeArgsParser, ParsesJsonText) {
  auto args = parse_invoke_args("print_escpos_silent", R"({"req":{"mode":"tcp","text":"\u00f1"}})");
  ASSERT_TRUE(args) << args.error();
  const auto& json = std::get<nlohmann::json>(*args);
  EXPECT_EQ(json["req"]["text"], "ñ");
  // A surrogate pair is one character.
  auto pair = parse_invoke_args("x", R"(["\ud83d\ude00"])");
  ASSERT_TRUE(pair) << pair.error();
  EXPECT_EQ(std::get<nlohmann::json>(*pair)[0], "\xF0\x9F\x98\x80");
}

TEST(InvokeArgsParser, RejectsTextThatIsNotJson) {
  const char* const bad[] = {
      R"({"req":{"text":"\ud800"}})",  // lone high surrogate, as JSON.stringify can send
      R"(["\udc00"])",                 // lone low surrogate
      "",
      "{",
      R"({"req":1,})",
      "1e+",
      "\"\xFF\"",
      "{} trailing",
  };
  for (const char* text : bad) {
    auto args = parse_invoke_args("print_escpos_silent", text);
    ASSERT_FALSE(args) << text;
    EXPECT_TRUE(args.error().starts_with(
        "invalid args for command `print_escpos_silent`: the arguments are not valid JSON ("))
        << args.error();
    EXPECT_EQ(args.error().find("[json.exception"), std::string::npos) << args.error();
  }
  EXPECT_NE(parse_invoke_args("c", R"(["\ud800"])").error().find("surrogate"), std::string::npos);
}

TEST(InvokeArgsParser, RefusesDeepNesting) {
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  EXPECT_TRUE(parse_invoke_args("c", nested(kMaxArgumentDepth)));
  auto deep = parse_invoke_args("c", nested(kMaxArgumentDepth + 1));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error(),
            "invalid args for command `c`: the arguments are nested deeper than 128 levels");
  EXPECT_FALSE(parse_invoke_args("c", nested(1'000'000)));
  EXPECT_FALSE(parse_invoke_args("c", "{\"a\":" + nested(200) + "}"));
}

}  // namespace
}  // namespace brelvik::desktop
