#pragma once
// Which server addresses the launcher may probe and hand the window to: any host over https,
// plain http only for this computer or a private IPv4 network.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace brelvik::services {

// The host (lower-case ASCII domain, dotted-decimal IPv4 or bracketed compressed IPv6) and port
// (as written, else the scheme's default) of an accepted address.
struct ServerTarget {
  std::string host;
  std::uint16_t port = 0;

  bool operator==(const ServerTarget&) const = default;
};

// The target of an accepted address, or the Spanish reason it is refused. Resolves no name.
std::expected<ServerTarget, std::string> validate_server_url(std::string_view address);

// s without any '[' or ']' at either end; brackets inside stay.
std::string_view trim_host_brackets(std::string_view s);

}  // namespace brelvik::services
