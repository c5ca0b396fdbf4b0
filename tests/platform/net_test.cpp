#include <gtest/gtest.h>

#include "platform/net.h"

namespace brelvik::platform {
namespace {

struct ParseCase {
  const char* text;
  const char* formatted;  // nullptr: not a numeric socket address
};

TEST(ParseSocketAddress, NumericFormsOnly) {
  const ParseCase cases[] = {
      {"192.168.1.200:9100", "192.168.1.200:9100"},
      {"0.0.0.0:0", "0.0.0.0:0"},
      {"255.255.255.255:65535", "255.255.255.255:65535"},
      {"[::1]:8080", "[::1]:8080"},
      {"[::]:1", "[::]:1"},
      {"[2001:DB8:0:0:1:0:0:1]:80", "[2001:db8::1:0:0:1]:80"},
      {"[1:2:3:4:5:6:7:8]:9", "[1:2:3:4:5:6:7:8]:9"},
      {"[1:0:0:4:0:0:0:8]:9", "[1:0:0:4::8]:9"},
      {"[::ffff:192.168.1.1]:9100", "[::ffff:c0a8:101]:9100"},
      {"[fe80::1%2]:80", "[fe80::1%2]:80"},
      {"192.168.1.200", nullptr},
      {"192.168.1:9100", nullptr},
      {"192.168.1.256:9100", nullptr},
      {"192.168.01.1:9100", nullptr},
      {"192.168.1.1.1:9100", nullptr},
      {"192.168.1.200:65536", nullptr},
      {"192.168.1.200:-1", nullptr},
      {"192.168.1.200:", nullptr},
      {"192.168.1.50:9101:9100", nullptr},
      {":9100", nullptr},
      {"localhost:9100", nullptr},
      {"::1:8080", nullptr},
      {"[::1]", nullptr},
      {"[::1:8080", nullptr},
      {"[1:2:3:4:5:6:7:8:9]:1", nullptr},
      {"[1::2::3]:1", nullptr},
      {"[1:2:3:4:5:6:7:8::]:1", nullptr},
      {"[12345::]:1", nullptr},
      {"[:1]:1", nullptr},
      {"[1:]:1", nullptr},
      {"[fe80::1%eth0]:80", nullptr},
      {" 192.168.1.200:9100", nullptr},
  };
  for (const auto& c : cases) {
    auto parsed = parse_socket_address(c.text);
    if (c.formatted == nullptr) {
      EXPECT_FALSE(parsed.has_value()) << c.text;
    } else {
      ASSERT_TRUE(parsed.has_value()) << c.text;
      EXPECT_EQ(parsed->to_string(), c.formatted) << c.text;
    }
  }
}

// Records what reaches the resolver and answers as scripted.
class ScriptedResolver final : public Resolver {
 public:
  std::expected<std::vector<SocketAddress>, PlatformError> answer = std::vector<SocketAddress>{};
  std::vector<std::pair<std::string, std::uint16_t>> calls;

  std::expected<std::vector<SocketAddress>, PlatformError> lookup(const std::string& host,
                                                                  std::uint16_t port) override {
    calls.emplace_back(host, port);
    return answer;
  }
};

TEST(ResolveAddressText, NumericAddressSkipsTheResolver) {
  ScriptedResolver resolver;
  auto v4 = resolve_address_text("10.0.0.7:9100", resolver);
  ASSERT_TRUE(v4.has_value());
  EXPECT_EQ(*v4, std::vector{SocketAddress::v4({10, 0, 0, 7}, 9100)});
  auto v6 = resolve_address_text("[::1]:9100", resolver);
  ASSERT_TRUE(v6.has_value());
  ASSERT_EQ(v6->size(), 1u);
  EXPECT_EQ((*v6)[0].family, SocketAddress::Family::v6);
  EXPECT_TRUE(resolver.calls.empty());
}

TEST(ResolveAddressText, NamesGoToTheResolverSplitAtTheLastColon) {
  ScriptedResolver resolver;
  resolver.answer = std::vector{SocketAddress::v4({127, 0, 0, 1}, 9100)};
  auto got = resolve_address_text("192.168.1.50:9101:9100", resolver);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->size(), 1u);
  (void)resolve_address_text(":9100", resolver);
  (void)resolve_address_text("impresora-caja:9100", resolver);
  const std::vector<std::pair<std::string, std::uint16_t>> want = {
      {"192.168.1.50:9101", 9100}, {"", 9100}, {"impresora-caja", 9100}};
  EXPECT_EQ(resolver.calls, want);
}

TEST(ResolveAddressText, FailuresCarryTheirTexts) {
  ScriptedResolver resolver;
  resolver.answer = std::unexpected(PlatformError{0, "Name or service not known"});
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"no-such-printer:9100", "Name or service not known"},
      {std::string("impre\0sora:9100", 15), "file name contained an unexpected NUL byte"},
      {"sin-puerto", "invalid socket address"},
      {"host:puerto", "invalid port value"},
      {"host:70000", "invalid port value"},
  };
  for (const auto& c : cases) {
    auto got = resolve_address_text(c.text, resolver);
    ASSERT_FALSE(got.has_value()) << c.text;
    EXPECT_EQ(got.error().message, c.message) << c.text;
  }
  // Only the first case reaches the resolver.
  EXPECT_EQ(resolver.calls.size(), 1u);
}

}  // namespace
}  // namespace brelvik::platform
