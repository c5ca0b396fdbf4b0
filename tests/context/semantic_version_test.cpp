#include "context/semantic_version.h"

#include <gtest/gtest.h>

namespace brelvik::context {
namespace {

TEST(SemanticVersion, ParsesValidTexts) {
  struct Case {
    const char* text;
    SemanticVersion want;
  } cases[] = {
      {"2.0.0", {2, 0, 0, {}, {}}},
      {"0.0.4", {0, 0, 4, {}, {}}},
      {"10.20.30", {10, 20, 30, {}, {}}},
      {"1.0.0-alpha.1", {1, 0, 0, {"alpha", "1"}, {}}},
      {"1.0.0-0A.is.legal", {1, 0, 0, {"0A", "is", "legal"}, {}}},
      {"1.0.0+build.001", {1, 0, 0, {}, {"build", "001"}}},
      {"1.0.0-rc.1+exp.sha.5114f85", {1, 0, 0, {"rc", "1"}, {"exp", "sha", "5114f85"}}},
      {"18446744073709551615.0.0", {18446744073709551615ull, 0, 0, {}, {}}},
  };
  for (const auto& c : cases) {
    auto v = parse_semantic_version(c.text);
    ASSERT_TRUE(v) << c.text << ": " << v.error();
    EXPECT_EQ(*v, c.want) << c.text;
    EXPECT_EQ(to_string(*v), c.text);
  }
}

TEST(SemanticVersion, RefusesInvalidTexts) {
  for (const char* text : {"", "2", "2.0", "2.0.0.0", "02.0.0", "2.0.00", "v2.0.0", "2.0.0-",
                           "2.0.0+", "2.0.0-01", "2.0.0-a..b", "2.0.0-a_b", " 2.0.0", "2.0.0 ",
                           "18446744073709551616.0.0", "-1.0.0", "2.0.x"}) {
    EXPECT_FALSE(parse_semantic_version(text)) << '"' << text << '"';
  }
}

TEST(SemanticVersion, Precedence) {
  const char* ordered[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                           "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "2.0.0",
                           "2.1.0", "2.1.1"};
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
    auto a = parse_semantic_version(ordered[i]);
    auto b = parse_semantic_version(ordered[i + 1]);
    ASSERT_TRUE(a && b);
    EXPECT_LT(compare_precedence(*a, *b), 0) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_GT(compare_precedence(*b, *a), 0);
  }
  EXPECT_EQ(compare_precedence(*parse_semantic_version("1.0.0+a"), *parse_semantic_version("1.0.0+b")), 0);
}

}  // namespace
}  // namespace brelvik::context
