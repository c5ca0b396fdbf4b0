#pragma once
// What the POSIX and Winsock net facilities share: both speak BSD sockets, so the native address
// structures and the resolver's answer list are read and written the same way on both.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "platform/net.h"

namespace brelvik::platform::socket_native {

PlatformError timed_out();

// Native form of an address; the length tells which member is used.
struct NativeAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;

  const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

NativeAddress to_native(const SocketAddress& a);

// Nothing for a family other than IPv4 and IPv6.
std::optional<SocketAddress> from_native(const sockaddr* sa, std::uint16_t port);

// getaddrinfo for stream sockets of both families, each answer given port. A non-zero return
// code goes through lookup_error, which reads it (and the system's error state) as the platform
// reports it.
std::expected<std::vector<SocketAddress>, PlatformError> lookup_stream_addresses(
    const std::string& host, std::uint16_t port, PlatformError (*lookup_error)(int rc));

// When a connect with timeout must be done; fails at once for a time-out of zero or less. A
// deadline past the clock's range would overflow; such a wait is unbounded anyway.
std::expected<std::chrono::steady_clock::time_point, PlatformError> connect_deadline(
    std::chrono::nanoseconds timeout);

}  // namespace brelvik::platform::socket_native
