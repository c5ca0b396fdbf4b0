// The parser's public record: host kinds, ports, paths and serialisation. The full behaviour is
// checked against the shared conformance data; these cases hold without it.
#include "url/url.h"

#include <gtest/gtest.h>

#include "url/ip_address.h"

namespace brelvik::url {
namespace {

// Every row is parsed, compared on kind, hostname, port and whole address, and then its serialised
// form is parsed again. In the first row the scheme and host are lower-cased, 443 goes because it
// is the default port of https, and "/a/../b" shrinks to "/b".
TEST(ParseUrl, GivesHostKindAndSerialisedParts) {
  // An empty port covers both an input without one and an input that names its scheme's default:
  // 80 under http expects "", while foo has no default and keeps 99.
  struct Case {
    std::string_view input;
    std::optional<HostKind> kind;  // nullopt: no host at all
    std::string_view hostname, port, href;
  } cases[] = {
      {"HTTPS://Example.COM:443/a/../b?q#f", HostKind::domain, "example.com", "",
       "https://example.com/b?q#f"},
      {"http://127.1:8080", HostKind::ipv4, "127.0.0.1", "8080", "http://127.0.0.1:8080/"},
      {"http://0x7f.0.0.1", HostKind::ipv4, "127.0.0.1", "", "http://127.0.0.1/"},
      {"http://0300.0250.1.1", HostKind::ipv4, "192.168.1.1", "", "http://192.168.1.1/"},
      {"http://[0:0:0:0:0:0:0:1]:80", HostKind::ipv6, "[::1]", "", "http://[::1]/"},
      {"http://[::ffff:10.0.0.1]", HostKind::ipv6, "[::ffff:a00:1]", "", "http://[::ffff:a00:1]/"},
      {"http://b\u00FCcher.de", HostKind::domain, "xn--bcher-kva.de", "",
       "http://xn--bcher-kva.de/"},
      {"http://%41.com", HostKind::domain, "a.com", "", "http://a.com/"},
      // Punycode labels, in any case, decode to valid international labels.
      {"https://xn--bcher-kva.de", HostKind::domain, "xn--bcher-kva.de", "",
       "https://xn--bcher-kva.de/"},
      {"https://XN--BCHER-KVA.DE", HostKind::domain, "xn--bcher-kva.de", "",
       "https://xn--bcher-kva.de/"},
      {"https://Xn--Zca.xN--ls8h.la", HostKind::domain, "xn--zca.xn--ls8h.la", "",
       "https://xn--zca.xn--ls8h.la/"},
      {"foo://Host:99/x", HostKind::opaque, "Host", "99", "foo://Host:99/x"},
      {"foo:///x", HostKind::empty, "", "", "foo:///x"},
      {"file:///C:/x", HostKind::empty, "", "", "file:///C:/x"},
      {"localhost:8080", std::nullopt, "", "", "localhost:8080"},
      {"mailto:a@b", std::nullopt, "", "", "mailto:a@b"},
      {"  http://a/\t b  ", HostKind::domain, "a", "", "http://a/%20b"},
  };
  for (const auto& c : cases) {
    auto u = parse_url(c.input);
    // The value is dereferenced below, so a refused input ends the test here and the rows after it
    // do not run.
    ASSERT_TRUE(u) << c.input;
    EXPECT_EQ(u->host.has_value(), c.kind.has_value()) << c.input;
    // The comparison above does not stop the test when it fails, so both optionals are checked
    // before either is read.
    if (u->host && c.kind) {
      EXPECT_EQ(u->host->kind, *c.kind) << c.input;
    }
    EXPECT_EQ(u->hostname(), c.hostname) << c.input;
    EXPECT_EQ(u->port_text(), c.port) << c.input;
    EXPECT_EQ(u->href(), c.href) << c.input;
    // A serialised address parses back to itself.
    auto again = parse_url(u->href());
    ASSERT_TRUE(again) << c.input;
    EXPECT_EQ(again->href(), u->href());
  }
}

TEST(ParseUrl, RefusesWhatBrowsersRefuse) {
  for (std::string_view input :
       {"", "/relative", "192.168.1.10:8080", "http://", "http://:80", "http://a:65536",
        "http://a:8x", "http://1.2.3.256", "http://a.0x100000000", "http://[::1", "http://[1:2]",
        "http://a b", "http://a%00b", "http://xn--a.\u00FC\xFF", "http://user@/",
        "http://\u0661\u0662.com\u200D",
        // Punycode labels that are not valid international labels:
        // U+0080, empty, not Punycode, a joiner alone,
        // a mapped code point (U+3253), ASCII only.
        "https://xn--a.com", "https://XN--A.com", "https://a.Xn--a", "https://xn--.com",
        "https://xn--ls8h=.la", "https://xn--1ug.example", "https://xn--pokxncvks.com",
        "https://xn--abc-.com"}) {
    EXPECT_FALSE(parse_url(input)) << input;
  }
}

TEST(ParseUrl, OriginOfSpecialAndOtherSchemes) {
  // A port other than the scheme's default is part of the origin; the 80 in the next case is the
  // default for http and drops out.
  EXPECT_EQ(parse_url("https://a.example:8443/x")->origin(), "https://a.example:8443");
  EXPECT_EQ(parse_url("http://localhost:80/")->origin(), "http://localhost");
  // A blob address takes its origin from the address inside its path.
  EXPECT_EQ(parse_url("blob:https://a.example/uuid")->origin(), "https://a.example");
  EXPECT_EQ(parse_url("file:///x")->origin(), "null");
  EXPECT_EQ(parse_url("foo://a/")->origin(), "null");
}

// This parser is stricter than the host parser above: "127.1" is a valid host in an address, but
// here it is refused, as are leading zeros, brackets, ports and zone names.
TEST(ParseIpAddress, AcceptsOnlyExactAddressText) {
  struct Case {
    std::string_view text;
    bool ok;
  } cases[] = {
      {"10.0.0.1", true},
      {"255.255.255.255", true},
      {"0.0.0.0", true},
      {"::1", true},
      {"fe80::1", true},
      {"::ffff:127.0.0.1", true},
      {"1:2:3:4:5:6:7:8", true},
      {"127.1", false},
      {"010.0.0.1", false},
      {"256.0.0.1", false},
      {"1.2.3.4.", false},
      {"[::1]", false},
      {"localhost", false},
      {"1.2.3.4:80", false},
      {"", false},
      {"::1%eth0", false},
      {"1:2:3:4:5:6:7:8:9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_ip_address(c.text).has_value(), c.ok) << c.text;
  const auto v4 = parse_ip_address("172.16.0.1");
  ASSERT_TRUE(v4);
  EXPECT_EQ(v4->family, IpAddress::Family::v4);
  // Octets are counted from the left, so 0 is the 172 of 172.16.0.1.
  EXPECT_EQ(v4->v4_octet(0), 172);
  EXPECT_EQ(v4->v4_octet(1), 16);
  const auto v6 = parse_ip_address("::1");
  ASSERT_TRUE(v6);
  EXPECT_EQ(v6->family, IpAddress::Family::v6);
  // The address is eight 16-bit pieces, and "::" fills in the seven zeros. The outer parentheses
  // keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(v6->v6, (Ipv6Address{0, 0, 0, 0, 0, 0, 0, 1}));
}

}  // namespace
}  // namespace brelvik::url
