#pragma once
// Raw TCP printing: one connection per job, every byte written, nothing read back.
#include <chrono>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "platform/net.h"

namespace brelvik::services {

inline constexpr std::chrono::seconds kTcpConnectTimeout{4};
inline constexpr std::chrono::seconds kTcpSendTimeout{4};

// Sends bytes to host:port (host trimmed; a dotted IPv4 address, a bracketed IPv6 address or a
// name for the resolver). Fails with the Spanish message that names the printer's address.
std::expected<void, std::string> send_tcp(std::string_view host, std::uint16_t port,
                                          std::span<const std::uint8_t> bytes,
                                          platform::Resolver& resolver = platform::system_resolver());

}  // namespace brelvik::services
