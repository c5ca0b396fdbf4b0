#pragma once
// Hosts of web addresses: domains, IPv4 and IPv6 addresses, opaque and empty hosts.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brelvik::url {

using Ipv6Address = std::array<std::uint16_t, 8>;

enum class HostKind { domain, ipv4, ipv6, opaque, empty };

struct Host {
  HostKind kind = HostKind::empty;
  // The serialised host: a lower-case ASCII domain, dotted-decimal IPv4, compressed IPv6 between
  // square brackets, an opaque host as written (percent-encoded), or "".
  std::string text;
  std::uint32_t ipv4 = 0;  // kind ipv4 only
  Ipv6Address ipv6{};      // kind ipv6 only

  bool operator==(const Host&) const = default;
};

// Whether the host belongs to a special scheme (domain rules) or another scheme (opaque rules).
enum class HostRules { special, opaque };

// Parses a host as written in an address (after the scheme's "//" and any userinfo, before the
// port). Gives nothing when the host is invalid. An empty input gives an empty host for opaque
// rules and nothing for special rules.
std::optional<Host> parse_host(std::string_view input, HostRules rules);

// The lenient IPv4 forms of web addresses: one to four parts, each decimal, octal (leading 0) or
// hexadecimal (0x); the last part fills the remaining bytes.
std::optional<std::uint32_t> parse_ipv4_host(std::string_view input);

// IPv6 text without brackets: compression with "::" and a trailing embedded IPv4 part.
std::optional<Ipv6Address> parse_ipv6(std::string_view input);

std::string serialize_ipv4(std::uint32_t address);
// Compressed form without brackets: the first longest run of two or more zero pieces becomes "::".
std::string serialize_ipv6(const Ipv6Address& address);

// True when the last label (ignoring one trailing dot) is a number, so the host must be IPv4.
bool ends_in_a_number(std::string_view domain);

}  // namespace brelvik::url
