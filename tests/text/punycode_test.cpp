#include "text/punycode.h"

#include <gtest/gtest.h>

namespace brelvik::text {
namespace {

TEST(DecodePunycode, DecodesLabelsAndRefusesWhatIsNotPunycode) {
  const struct {
    std::string_view encoded;
    std::optional<std::string> decoded;
  } cases[] = {
      {"bcher-kva", "b\u00FCcher"},
      {"BCHER-KVA", "B\u00FCCHER"},  // digits in any case; basic letters as written
      {"zca", "\u00DF"},
      {"ls8h", "\U0001F4A9"},
      {"a", "\u0080"},
      {"1ug", "\u200D"},
      {"abc-", "abc"},  // only basic code points
      {"", ""},
      {"pokxncvks", "\u3253\u32CE\u32CD\u32D3\u32D5\u32D8"},
      {"mgbh0fb", "\u0645\u062B\u0627\u0644"},
      {"0", std::nullopt},            // the digit sequence ends early
      {"ls8h=", std::nullopt},        // not a digit
      {"te\u0161la", std::nullopt},   // not basic
      {"99999999999", std::nullopt},  // overflows
      {"a-\u00FC", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_punycode(c.encoded), c.decoded) << c.encoded;
}

}  // namespace
}  // namespace brelvik::text
