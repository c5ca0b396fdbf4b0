/*
 * Checks URL patterns from parsing to matching, and the label globs beside them. A pattern string
 * is split into components, compiled by UrlPattern::create, and run by test or exec against an
 * address that parts_of has cut into the same components. An address matches only when all its
 * components do, and exec also hands back the group values of each component.
 */
#include "url/url_pattern.h"

#include <gtest/gtest.h>

#include "url/label_glob.h"
#include "url/url.h"

namespace brelvik::url {
namespace {

// Absent query and fragment become empty text. The values are placed by position, so they must
// keep the order of UrlComponent. A bad address fails the test but still yields empty parts, as a
// function with a result cannot use ASSERT.
UrlComponents parts_of(std::string_view address) {
  auto u = parse_url(address);
  EXPECT_TRUE(u) << address;
  if (!u) return {};
  return {u->scheme, u->username, u->password, u->hostname(), u->port_text(), u->pathname(),
          u->query.value_or(""), u->fragment.value_or("")};
}

TEST(UrlPatternConstructorString, SplitsTheComponents) {
  struct Case {
    const char* input;
    const char* protocol;
    const char* hostname;
    const char* port;
    const char* pathname;
    const char* search;  // nullptr: absent
  } cases[] = {
      {"https://brelvik.example/*", "https", "brelvik.example", "", "/*", nullptr},
      {"https://*.brelvik.example/*", "https", "*.brelvik.example", "", "/*", nullptr},
      {"http://localhost:*", "http", "localhost", "*", nullptr, nullptr},
      {"http://127.0.0.1:*", "http", "127.0.0.1", "*", nullptr, nullptr},
      {"https://example.com:8080/foo?bar", "https", "example.com", "8080", "/foo", "bar"},
      {"https://[::1]:443/", "https", "[::1]", "443", "/", nullptr},
  };
  for (const Case& c : cases) {
    auto init = parse_constructor_string(c.input);
    ASSERT_TRUE(init) << c.input;
    EXPECT_EQ(init->protocol, c.protocol) << c.input;
    EXPECT_EQ(init->hostname, c.hostname) << c.input;
    EXPECT_EQ(init->port, c.port) << c.input;
    if (c.pathname) EXPECT_EQ(init->pathname, c.pathname) << c.input;
    else EXPECT_FALSE(init->pathname) << c.input;
    if (c.search) EXPECT_EQ(init->search, c.search) << c.input;
    else EXPECT_FALSE(init->search) << c.input;
  }
}

TEST(UrlPattern, MatchesAddresses) {
  struct Case {
    const char* pattern;
    const char* address;
    bool match;
  } cases[] = {
      {"https://example.com/*", "https://example.com/", true},
      {"https://example.com/*", "https://example.com/a/b?c#d", true},
      {"https://example.com/*", "https://example.com:8443/", false},
      {"https://example.com/*", "http://example.com/", false},
      {"https://*.example.com/*", "https://a.b.example.com/x", true},
      {"https://*.example.com/*", "https://example.com/x", false},
      {"https://*.example.com/*", "https://evilexample.com/x", false},
      {"https://example.com/:section/*", "https://example.com/admin/users", true},
      {"https://example.com/:section/*", "https://example.com/admin", false},
      {"https://example.com/products/:id?", "https://example.com/products", true},
      {"https://example.com/products/:id?", "https://example.com/products/7", true},
      {"https://example.com/{a}?b", "https://example.com/b", true},
      {"https://example.com/{a}?b", "https://example.com/ab", true},
      {"https://example.com/:p+", "https://example.com/a/b/c", true},
      {"https://example.com/:p*", "https://example.com/", false},
      {"https://example.com/x/:p*", "https://example.com/x", true},
      {"http://localhost:*", "http://localhost:8080/x?y#z", true},
      {"http://localhost:*", "http://localhost/", true},
  };
  for (const Case& c : cases) {
    auto p = UrlPattern::create(c.pattern);
    ASSERT_TRUE(p) << c.pattern << ": " << p.error().message;
    EXPECT_EQ(p->test(parts_of(c.address)), c.match) << c.pattern << " ~ " << c.address;
  }
}

TEST(UrlPattern, GroupValues) {
  auto p = UrlPattern::create("https://:sub.example.com/:a/*");
  ASSERT_TRUE(p);
  auto r = p->exec(parts_of("https://shop.example.com/one/two/three"));
  ASSERT_TRUE(r);
  const auto& host = r->components[static_cast<std::size_t>(UrlComponent::kHostname)];
  ASSERT_EQ(host.groups.size(), 1u);
  EXPECT_EQ(host.groups[0].first, "sub");
  EXPECT_EQ(host.groups[0].second, "shop");
  const auto& path = r->components[static_cast<std::size_t>(UrlComponent::kPathname)];
  ASSERT_EQ(path.groups.size(), 2u);
  EXPECT_EQ(path.groups[0].second, "one");
  // Unnamed groups are numbered from 0 on their own, so the wildcard is "0" though it comes
  // second.
  EXPECT_EQ(path.groups[1].first, "0");
  EXPECT_EQ(path.groups[1].second, "two/three");
}

TEST(UrlPattern, RefusesBadPatternsAndAnswersUnsupportedForRegexpGroups) {
  // In order: a repeated name, an open brace, a space in the host, an open parenthesis, and a
  // relative address with no base.
  for (const char* bad : {"https://example.com/:a/:a", "https://example.com/{", "https://exa mple.com/",
                          "https://example.com/(", "/relative"}) {
    auto p = UrlPattern::create(bad);
    ASSERT_FALSE(p) << bad;
    EXPECT_EQ(p.error().kind, UrlPatternErrorKind::kTypeError) << bad;
  }
  // A regular-expression group has an error kind of its own, so callers can tell an unsupported
  // pattern from a wrong one.
  auto re = UrlPattern::create("https://example.com/:id(\\d+)");
  ASSERT_FALSE(re);
  EXPECT_EQ(re.error().kind, UrlPatternErrorKind::kUnsupported);
}

TEST(UrlPattern, LongInputDoesNotExhaustTheMatcher) {
  auto p = UrlPattern::create("https://*.example.com/*");
  ASSERT_TRUE(p);
  // Long enough to strain a matcher that recurses once per character. The second address differs
  // only in its last label, so the long wildcard part alone cannot decide it.
  std::string host(4000, 'a');
  EXPECT_TRUE(p->test(parts_of("https://" + host + ".example.com/" + std::string(100000, 'x'))));
  EXPECT_FALSE(p->test(parts_of("https://" + host + ".example.org/")));
}

TEST(LabelGlob, MatchesWholeLabels) {
  struct Case {
    const char* pattern;
    const char* label;
    bool match;
  } cases[] = {
      {"main", "main", true},      {"main", "Main", false},    {"main", "main ", false},
      {"main", "mainx", false},    {"main", "", false},        {"*", "anything", true},
      {"*", "", true},             {"main-*", "main-2", true}, {"main-*", "main", false},
      {"w?n", "win", true},        {"w?n", "wn", false},       {"[ab]x", "bx", true},
      {"[!ab]x", "bx", false},     {"[a-c]*", "cat", true},    {"\\*", "*", true},
      {"\\*", "x", false},         {"*a*b", "xxaxxb", true},   {"*a*b", "xxaxxbc", false},
  };
  // A glob has to cover the whole label: "main-*" needs the dash, * may take nothing, ? takes
  // exactly one character. For "*a*b" on "xxaxxbc" the trailing c is left over, so it fails.
  for (const Case& c : cases) {
    auto g = LabelGlob::compile(c.pattern);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->matches(c.label), c.match) << c.pattern << " ~ " << c.label;
  }
}

}  // namespace
}  // namespace brelvik::url
