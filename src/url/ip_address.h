#pragma once
// Strict IP-address text: dotted-decimal IPv4 (four parts, no leading zeros) or IPv6 text.
#include <cstdint>
#include <optional>
#include <string_view>

#include "url/host.h"

namespace brelvik::url {

struct IpAddress {
  enum class Family { v4, v6 };
  Family family = Family::v4;
  std::uint32_t v4 = 0;  // host byte order: 10.0.0.1 is 0x0A000001
  Ipv6Address v6{};

  std::uint8_t v4_octet(int i) const { return static_cast<std::uint8_t>(v4 >> (24 - 8 * i)); }
};

// Gives nothing for anything that is not exactly an address (names, brackets, ports, "127.1").
std::optional<IpAddress> parse_ip_address(std::string_view text);

}  // namespace brelvik::url
