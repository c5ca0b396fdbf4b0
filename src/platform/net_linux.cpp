// Net facility over POSIX sockets.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>
#include <thread>

#include "platform/net.h"
#include "platform/socket_native.h"

namespace brelvik::platform {
namespace {

PlatformError last_os_error() { return os_error(errno); }

// getaddrinfo's own codes have their own texts; EAI_SYSTEM means errno tells.
PlatformError lookup_error(int rc) {
  if (rc == EAI_SYSTEM) return last_os_error();
  return PlatformError{0, ::gai_strerror(rc)};
}

class SystemResolver final : public Resolver {
 public:
  std::expected<std::vector<SocketAddress>, PlatformError> lookup(const std::string& host,
                                                                  std::uint16_t port) override {
    return socket_native::lookup_stream_addresses(host, port, lookup_error);
  }
};

timespec to_timespec(std::chrono::nanoseconds d) {
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(d);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(secs.count());
  ts.tv_nsec = static_cast<long>((d - secs).count());
  return ts;
}

// Waits until a non-blocking connect settles or the deadline passes.
std::expected<void, PlatformError> await_connect(int fd,
                                                 std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds::zero())
      return std::unexpected(socket_native::timed_out());
    pollfd pfd{fd, POLLOUT, 0};
    timespec ts = to_timespec(std::chrono::duration_cast<std::chrono::nanoseconds>(left));
    int rc = ::ppoll(&pfd, 1, &ts, nullptr);
    if (rc < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_os_error());
    }
    if (rc == 0) continue;  // the loop's clock check decides whether time is up
    int so_error = 0;
    socklen_t len = sizeof so_error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len) < 0) {
      return std::unexpected(last_os_error());
    }
    if (so_error != 0) return std::unexpected(os_error(so_error));
    if ((pfd.revents & (POLLHUP | POLLERR)) != 0) {
      return std::unexpected(PlatformError{0, "no error set after POLLHUP"});
    }
    return {};
  }
}

// Keeps half-closed connections until their peer closes or their time is up, so that closing
// never resets a connection while the peer may still be reading what was sent.
class LingeringCloser {
 public:
  static LingeringCloser& instance() {
    // Never destroyed: its thread may still hold sockets when the program ends.
    static auto* closer = new LingeringCloser();
    return *closer;
  }

  void add(int fd, std::chrono::milliseconds linger) {
    {
      std::lock_guard lock(mutex_);
      pending_.push_back({fd, std::chrono::steady_clock::now() + linger});
      if (!started_) {
        started_ = true;
        std::thread([this] { run(); }).detach();
      }
    }
    std::uint64_t one = 1;
    (void)!::write(wake_fd_, &one, sizeof one);
  }

 private:
  struct Entry {
    int fd;
    std::chrono::steady_clock::time_point deadline;
  };

  LingeringCloser() : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

  void run() {
    std::vector<Entry> entries;
    std::vector<pollfd> fds;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        entries.insert(entries.end(), pending_.begin(), pending_.end());
        pending_.clear();
      }
      fds.assign(1, pollfd{wake_fd_, POLLIN, 0});
      auto now = std::chrono::steady_clock::now();
      auto next = now + std::chrono::hours(1);
      for (const auto& e : entries) {
        fds.push_back({e.fd, POLLIN, 0});
        next = std::min(next, e.deadline);
      }
      auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(next - now, std::chrono::nanoseconds(0)));
      int n = ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
      if (n < 0 && errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if ((fds[0].revents & POLLIN) != 0) {
        std::uint64_t count;
        (void)!::read(wake_fd_, &count, sizeof count);
      }
      now = std::chrono::steady_clock::now();
      std::vector<Entry> kept;
      for (std::size_t i = 0; i < entries.size(); ++i) {
        bool done = now >= entries[i].deadline;
        if (!done && fds[i + 1].revents != 0) {
          char sink[4096];
          for (;;) {
            ssize_t got = ::recv(entries[i].fd, sink, sizeof sink, MSG_DONTWAIT);
            if (got > 0) continue;
            if (got < 0 && errno == EINTR) continue;
            done = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
          }
        }
        if (done) {
          ::close(entries[i].fd);
        } else {
          kept.push_back(entries[i]);
        }
      }
      entries.swap(kept);
    }
  }

  int wake_fd_;
  std::mutex mutex_;
  std::vector<Entry> pending_;
  bool started_ = false;
};

}  // namespace

Resolver& system_resolver() {
  static SystemResolver resolver;
  return resolver;
}

std::expected<TcpConnection, PlatformError> TcpConnection::connect(const SocketAddress& address,
                                                                   std::chrono::nanoseconds timeout) {
  const auto deadline = socket_native::connect_deadline(timeout);
  if (!deadline) return std::unexpected(deadline.error());

  const auto native = socket_native::to_native(address);
  int fd = ::socket(native.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK,
                    IPPROTO_TCP);
  if (fd < 0) return std::unexpected(last_os_error());
  TcpConnection conn(fd);

  if (::connect(fd, native.address(), native.length) < 0) {
    if (errno != EINPROGRESS) return std::unexpected(last_os_error());
    if (auto settled = await_connect(fd, *deadline); !settled) {
      return std::unexpected(settled.error());
    }
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    return std::unexpected(last_os_error());
  }
  return conn;
}

std::expected<void, PlatformError> TcpConnection::set_send_timeout(std::chrono::nanoseconds timeout) {
  if (timeout <= std::chrono::nanoseconds::zero()) return std::unexpected(os_error(EINVAL));
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  auto micros = std::chrono::ceil<std::chrono::microseconds>(timeout - secs);
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(secs.count());
  tv.tv_usec = static_cast<suseconds_t>(micros.count());
  if (tv.tv_usec >= 1000000) {
    tv.tv_sec += 1;
    tv.tv_usec -= 1000000;
  }
  if (::setsockopt(static_cast<int>(handle_), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) < 0) {
    return std::unexpected(last_os_error());
  }
  return {};
}

std::expected<void, PlatformError> TcpConnection::send_all(std::span<const std::uint8_t> bytes) {
  const int fd = static_cast<int>(handle_);
  while (!bytes.empty()) {
    std::size_t chunk = std::min<std::size_t>(bytes.size(), SSIZE_MAX);
    // MSG_NOSIGNAL: a printer that hung up is an error to report, not a signal that ends us.
    ssize_t n = ::send(fd, bytes.data(), chunk, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_os_error());
    }
    if (n == 0) return std::unexpected(PlatformError{0, "failed to write whole buffer"});
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

void TcpConnection::close() noexcept {
  if (handle_ == kNoHandle) return;
  const int fd = static_cast<int>(handle_);
  handle_ = kNoHandle;
  // Discard what the peer sent (status bytes) without waiting, bounded against a chatty peer.
  char sink[4096];
  for (int i = 0; i < 256; ++i) {
    ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::close(fd);
}

void TcpConnection::close_when_peer_done(std::chrono::milliseconds linger) noexcept {
  if (handle_ == kNoHandle) return;
  const int fd = static_cast<int>(handle_);
  handle_ = kNoHandle;
  if (::shutdown(fd, SHUT_WR) < 0) {
    ::close(fd);
    return;
  }
  try {
    LingeringCloser::instance().add(fd, linger);
  } catch (...) {
    ::close(fd);
  }
}

}  // namespace brelvik::platform
