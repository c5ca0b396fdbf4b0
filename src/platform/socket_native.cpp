// Address conversion and name lookup over the BSD socket calls both systems provide.
#include "platform/socket_native.h"

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#endif

#include <array>
#include <cstring>

namespace brelvik::platform::socket_native {

PlatformError timed_out() { return {0, "connection timed out"}; }

NativeAddress to_native(const SocketAddress& a) {
  NativeAddress n;
  if (a.family == SocketAddress::Family::v4) {
    auto* sin = reinterpret_cast<sockaddr_in*>(&n.storage);
    sin->sin_family = AF_INET;
    sin->sin_port = htons(a.port);
    std::memcpy(&sin->sin_addr, a.ip.data(), 4);
    n.length = sizeof(sockaddr_in);
  } else {
    auto* sin6 = reinterpret_cast<sockaddr_in6*>(&n.storage);
    sin6->sin6_family = AF_INET6;
    sin6->sin6_port = htons(a.port);
    sin6->sin6_flowinfo = htonl(a.flowinfo);
    std::memcpy(&sin6->sin6_addr, a.ip.data(), 16);
    sin6->sin6_scope_id = a.scope_id;
    n.length = sizeof(sockaddr_in6);
  }
  return n;
}

std::optional<SocketAddress> from_native(const sockaddr* sa, std::uint16_t port) {
  if (sa->sa_family == AF_INET) {
    const auto* sin = reinterpret_cast<const sockaddr_in*>(sa);
    std::array<std::uint8_t, 4> octets{};
    std::memcpy(octets.data(), &sin->sin_addr, 4);
    return SocketAddress::v4(octets, port);
  }
  if (sa->sa_family == AF_INET6) {
    const auto* sin6 = reinterpret_cast<const sockaddr_in6*>(sa);
    std::array<std::uint8_t, 16> bytes{};
    std::memcpy(bytes.data(), &sin6->sin6_addr, 16);
    SocketAddress a = SocketAddress::v6(bytes, port, sin6->sin6_scope_id);
    a.flowinfo = ntohl(sin6->sin6_flowinfo);
    return a;
  }
  return std::nullopt;
}

std::expected<std::vector<SocketAddress>, PlatformError> lookup_stream_addresses(
    const std::string& host, std::uint16_t port, PlatformError (*lookup_error)(int rc)) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list); rc != 0) {
    return std::unexpected(lookup_error(rc));
  }
  std::vector<SocketAddress> out;
  for (const addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
    if (ai->ai_addr == nullptr) continue;
    if (auto a = from_native(ai->ai_addr, port)) out.push_back(*a);
  }
  ::freeaddrinfo(list);
  return out;
}

std::expected<std::chrono::steady_clock::time_point, PlatformError> connect_deadline(
    std::chrono::nanoseconds timeout) {
  const auto start = std::chrono::steady_clock::now();
  if (timeout <= std::chrono::nanoseconds::zero()) return std::unexpected(timed_out());
  const auto max_wait = std::chrono::steady_clock::time_point::max() - start;
  return timeout >= max_wait ? std::chrono::steady_clock::time_point::max() : start + timeout;
}

}  // namespace brelvik::platform::socket_native
