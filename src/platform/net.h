#pragma once
// TCP client sockets and name resolution: what the printer transport and the server probe need.
// Blocking sockets with a connect time-out and a send time-out; every failure carries the
// system's error number and text, or a fixed English text where the failure has no number.
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform_error.h"

namespace brelvik::platform {

// An IPv4 or IPv6 address with its port, independent of the system's socket structures.
struct SocketAddress {
  enum class Family : std::uint8_t { v4, v6 };
  Family family = Family::v4;
  // Network byte order; an IPv4 address uses the first 4 bytes.
  std::array<std::uint8_t, 16> ip{};
  std::uint16_t port = 0;
  std::uint32_t scope_id = 0;  // IPv6 only
  std::uint32_t flowinfo = 0;  // IPv6 only

  static SocketAddress v4(std::array<std::uint8_t, 4> octets, std::uint16_t port);
  static SocketAddress v6(const std::array<std::uint8_t, 16>& bytes, std::uint16_t port,
                          std::uint32_t scope_id = 0);

  // "192.168.1.200:9100", "[::1]:8080", "[fe80::1%2]:80".
  std::string to_string() const;

  friend bool operator==(const SocketAddress&, const SocketAddress&) = default;
};

// A numeric socket address: a dotted-decimal IPv4 address (four decimal parts 0..255, no
// leading zeros) or a bracketed IPv6 address with an optional numeric scope, then ":" and a
// decimal port. Anything else, host names included, gives nothing.
std::optional<SocketAddress> parse_socket_address(std::string_view text);

// Looks host names up. Injectable so tests can show resolver failures without a DNS server.
class Resolver {
 public:
  virtual ~Resolver() = default;
  // Every IPv4 and IPv6 address of host for stream sockets, in the resolver's order, each with
  // port. host holds no NUL byte. An empty list is a valid answer.
  virtual std::expected<std::vector<SocketAddress>, PlatformError> lookup(const std::string& host,
                                                                          std::uint16_t port) = 0;
};

// The system's resolver (getaddrinfo); shared, stateless, usable from any thread.
Resolver& system_resolver();

// Resolves an address text "host:port". A numeric socket address stands for itself without the
// resolver; otherwise the text is split at its last colon and the part before it goes to the
// resolver unchanged (so "10.0.0.5:9101:9100" looks up the name "10.0.0.5:9101").
// Fixed failure texts: "invalid socket address" (no colon), "invalid port value",
// "file name contained an unexpected NUL byte".
std::expected<std::vector<SocketAddress>, PlatformError> resolve_address_text(std::string_view text,
                                                                              Resolver& resolver);

// One TCP connection; closed when destroyed. Move-only.
class TcpConnection {
 public:
  TcpConnection() = default;
  TcpConnection(TcpConnection&& other) noexcept;
  TcpConnection& operator=(TcpConnection&& other) noexcept;
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;
  ~TcpConnection();

  // Connects within timeout (measured on the monotonic clock; a time-out of zero or less fails at
  // once). Failure texts: the system's, or "connection timed out".
  static std::expected<TcpConnection, PlatformError> connect(const SocketAddress& address,
                                                             std::chrono::nanoseconds timeout);

  // Limits how long one send may wait without the peer taking any byte (rounded up to the
  // system's resolution). A time-out of zero or less is refused.
  std::expected<void, PlatformError> set_send_timeout(std::chrono::nanoseconds timeout);

  // Sends every byte, going on after partial sends. Failure texts: the system's (a stalled send
  // gives the system's "would block" or time-out text), or "failed to write whole buffer" when
  // the system accepts no byte.
  std::expected<void, PlatformError> send_all(std::span<const std::uint8_t> bytes);

  // Closes at once; nothing is waited for. Bytes the peer sent and nobody read are discarded
  // first, since closing over unread bytes makes the system reset the connection and drop what
  // is still queued for the peer.
  void close() noexcept;

  // Ends a connection whose bytes must all reach the peer, without waiting: the sending side is
  // shut and a background closer discards whatever the peer still sends (status bytes) until
  // the peer closes too, or for at most linger, then closes. Closing over bytes that arrive
  // later would reset the connection and lose the tail of what was sent.
  void close_when_peer_done(std::chrono::milliseconds linger = std::chrono::seconds(30)) noexcept;

  bool is_open() const noexcept { return handle_ != kNoHandle; }

 private:
  static constexpr std::intptr_t kNoHandle = -1;
  explicit TcpConnection(std::intptr_t handle) noexcept : handle_(handle) {}
  std::intptr_t handle_ = kNoHandle;
};

}  // namespace brelvik::platform
