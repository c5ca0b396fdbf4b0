// Net facility over Winsock.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net.h"
#include "platform/socket_native.h"

namespace brelvik::platform {
namespace {

PlatformError last_socket_error() { return os_error(WSAGetLastError()); }

// Winsock must be started once per process before any socket call; it stays up until exit.
std::expected<void, PlatformError> ensure_winsock() {
  static int status = -1;
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data;
    status = WSAStartup(MAKEWORD(2, 2), &data);
  });
  if (status != 0) return std::unexpected(os_error(status));
  return {};
}

// getaddrinfo answers a Winsock error number itself.
PlatformError lookup_error(int rc) { return os_error(rc); }

class SystemResolver final : public Resolver {
 public:
  std::expected<std::vector<SocketAddress>, PlatformError> lookup(const std::string& host,
                                                                  std::uint16_t port) override {
    if (auto up = ensure_winsock(); !up) return std::unexpected(up.error());
    return socket_native::lookup_stream_addresses(host, port, lookup_error);
  }
};

std::expected<void, PlatformError> set_blocking(SOCKET s, bool blocking) {
  u_long non_blocking = blocking ? 0 : 1;
  if (::ioctlsocket(s, FIONBIO, &non_blocking) != 0) return std::unexpected(last_socket_error());
  return {};
}

// Waits until a non-blocking connect settles or the deadline passes. Windows reports a failed
// connect in the exception set, not as writable.
std::expected<void, PlatformError> await_connect(SOCKET s,
                                                 std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds::zero())
      return std::unexpected(socket_native::timed_out());
    const auto wait = std::min<std::chrono::microseconds>(
        std::chrono::ceil<std::chrono::microseconds>(left), std::chrono::hours(1));
    timeval tv{};
    tv.tv_sec = static_cast<long>(wait.count() / 1000000);
    tv.tv_usec = static_cast<long>(wait.count() % 1000000);
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    const int rc = ::select(0, nullptr, &writable, &failed, &tv);
    if (rc == SOCKET_ERROR) return std::unexpected(last_socket_error());
    if (rc == 0) continue;  // the loop's clock check decides whether time is up
    int so_error = 0;
    int len = sizeof so_error;
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&so_error), &len) != 0) {
      return std::unexpected(last_socket_error());
    }
    if (so_error != 0) return std::unexpected(os_error(so_error));
    if (FD_ISSET(s, &failed))
      return std::unexpected(PlatformError{0, "connection failed without an error"});
    return {};
  }
}

}  // namespace

Resolver& system_resolver() {
  static SystemResolver resolver;
  return resolver;
}

std::expected<TcpConnection, PlatformError> TcpConnection::connect(
    const SocketAddress& address, std::chrono::nanoseconds timeout) {
  const auto deadline = socket_native::connect_deadline(timeout);
  if (!deadline) return std::unexpected(deadline.error());
  if (auto up = ensure_winsock(); !up) return std::unexpected(up.error());

  const auto native = socket_native::to_native(address);
  const SOCKET s = ::WSASocketW(native.storage.ss_family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return std::unexpected(last_socket_error());
  TcpConnection conn(static_cast<std::intptr_t>(s));

  if (auto nb = set_blocking(s, false); !nb) return std::unexpected(nb.error());
  if (::connect(s, native.address(), native.length) != 0) {
    if (WSAGetLastError() != WSAEWOULDBLOCK) return std::unexpected(last_socket_error());
    if (auto settled = await_connect(s, *deadline); !settled)
      return std::unexpected(settled.error());
  }
  if (auto b = set_blocking(s, true); !b) return std::unexpected(b.error());
  return conn;
}

std::expected<void, PlatformError> TcpConnection::set_send_timeout(
    std::chrono::nanoseconds timeout) {
  if (timeout <= std::chrono::nanoseconds::zero()) return std::unexpected(os_error(WSAEINVAL));
  // Milliseconds, rounded up so a short time-out never becomes 0 (which means "no time-out").
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
  const DWORD value =
      ms >= static_cast<long long>(MAXDWORD) ? MAXDWORD - 1 : static_cast<DWORD>(ms);
  if (::setsockopt(static_cast<SOCKET>(handle_), SOL_SOCKET, SO_SNDTIMEO,
                   reinterpret_cast<const char*>(&value), sizeof value) != 0) {
    return std::unexpected(last_socket_error());
  }
  return {};
}

std::expected<void, PlatformError> TcpConnection::send_all(std::span<const std::uint8_t> bytes) {
  const auto s = static_cast<SOCKET>(handle_);
  while (!bytes.empty()) {
    const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
    const int n = ::send(s, reinterpret_cast<const char*>(bytes.data()), chunk, 0);
    if (n == SOCKET_ERROR) {
      if (WSAGetLastError() == WSAEINTR) continue;
      return std::unexpected(last_socket_error());
    }
    if (n == 0) return std::unexpected(PlatformError{0, "failed to write whole buffer"});
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

void TcpConnection::close() noexcept {
  if (handle_ == kNoHandle) return;
  const auto s = static_cast<SOCKET>(handle_);
  handle_ = kNoHandle;
  // Closing over unread bytes resets the connection and drops what is still queued for the
  // peer: discard the printer's status bytes first, without waiting.
  u_long non_blocking = 1;
  if (::ioctlsocket(s, FIONBIO, &non_blocking) == 0) {
    char sink[4096];
    for (int i = 0; i < 256; ++i) {
      if (::recv(s, sink, sizeof sink, 0) <= 0) break;
    }
  }
  ::closesocket(s);
}

namespace {

// Keeps half-closed connections until their peer closes or their time is up, so that closing
// never resets a connection while the peer may still be reading what was sent.
class LingeringCloser {
 public:
  static LingeringCloser& instance() {
    // Never destroyed: its thread may still hold sockets when the program ends.
    static auto* closer = new LingeringCloser();
    return *closer;
  }

  void add(SOCKET s, std::chrono::milliseconds linger) {
    std::lock_guard lock(mutex_);
    pending_.push_back({s, std::chrono::steady_clock::now() + linger});
    if (!started_) {
      started_ = true;
      std::thread([this] { run(); }).detach();
    }
  }

 private:
  struct Entry {
    SOCKET socket;
    std::chrono::steady_clock::time_point deadline;
  };

  void run() {
    std::vector<Entry> entries;
    std::vector<WSAPOLLFD> fds;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        entries.insert(entries.end(), pending_.begin(), pending_.end());
        pending_.clear();
      }
      if (entries.empty()) {
        // Winsock has no cheap wake-up; new sockets wait at most this long to be watched.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      fds.clear();
      for (const auto& e : entries) fds.push_back({e.socket, POLLRDNORM, 0});
      (void)::WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), 50);
      const auto now = std::chrono::steady_clock::now();
      std::vector<Entry> kept;
      for (std::size_t i = 0; i < entries.size(); ++i) {
        bool done = now >= entries[i].deadline;
        if (!done && fds[i].revents != 0) {
          char sink[4096];
          for (;;) {
            int got = ::recv(entries[i].socket, sink, sizeof sink, 0);
            if (got > 0) continue;
            done = got == 0 || ::WSAGetLastError() != WSAEWOULDBLOCK;
            break;
          }
        }
        if (done) {
          ::closesocket(entries[i].socket);
        } else {
          kept.push_back(entries[i]);
        }
      }
      entries.swap(kept);
    }
  }

  std::mutex mutex_;
  std::vector<Entry> pending_;
  bool started_ = false;
};

}  // namespace

void TcpConnection::close_when_peer_done(std::chrono::milliseconds linger) noexcept {
  if (handle_ == kNoHandle) return;
  const auto s = static_cast<SOCKET>(handle_);
  handle_ = kNoHandle;
  u_long non_blocking = 1;
  if (::shutdown(s, SD_SEND) != 0 || ::ioctlsocket(s, FIONBIO, &non_blocking) != 0) {
    ::closesocket(s);
    return;
  }
  try {
    LingeringCloser::instance().add(s, linger);
  } catch (...) {
    ::closesocket(s);
  }
}

}  // namespace brelvik::platform
