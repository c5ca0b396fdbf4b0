#include <winsock2.h>
#include <ws2tcpip.h>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net.h"

namespace brelvik::platform {
namespace {

using namespace std::chrono_literals;

SocketAddress loopback(std::uint16_t port) { return SocketAddress::v4({127, 0, 0, 1}, port); }

struct Winsock {
  Winsock() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
  ~Winsock() { WSACleanup(); }
};

// A listening socket on 127.0.0.1 with a port the system picks.
class Listener {
 public:
  explicit Listener(int backlog = SOMAXCONN) {
    s_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof a;
    if (::bind(s_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(s_, backlog) != 0 ||
        ::getsockname(s_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      throw std::runtime_error("listener: " + std::to_string(WSAGetLastError()));
    }
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { close(); }
  void close() {
    if (s_ != INVALID_SOCKET) ::closesocket(s_);
    s_ = INVALID_SOCKET;
  }
  SOCKET socket() const { return s_; }
  std::uint16_t port() const { return port_; }

 private:
  Winsock winsock_;
  SOCKET s_ = INVALID_SOCKET;
  std::uint16_t port_ = 0;
};

std::vector<std::uint8_t> pattern(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 251);
  return bytes;
}

TEST(WinsockConnection, DeliversEveryByte) {
  Listener listener;
  std::vector<std::uint8_t> received;
  std::thread reader([&] {
    const SOCKET c = ::accept(listener.socket(), nullptr, nullptr);
    char buf[65536];
    for (int n; (n = ::recv(c, buf, sizeof buf, 0)) > 0;)
      received.insert(received.end(), buf, buf + n);
    ::closesocket(c);
  });
  const auto bytes = pattern(2 * 1024 * 1024 + 3);
  {
    auto conn = TcpConnection::connect(loopback(listener.port()), 4s);
    ASSERT_TRUE(conn.has_value()) << conn.error().message;
    ASSERT_TRUE(conn->set_send_timeout(4s).has_value());
    auto sent = conn->send_all(bytes);
    EXPECT_TRUE(sent.has_value()) << sent.error().message;
  }
  reader.join();
  EXPECT_TRUE(received == bytes) << "received " << received.size();
}

TEST(WinsockConnection, RefusedPortGivesTheSystemTextAndNumber) {
  std::uint16_t port = 0;
  {
    Listener gone;
    port = gone.port();
  }
  auto conn = TcpConnection::connect(loopback(port), 4s);
  ASSERT_FALSE(conn.has_value());
  EXPECT_EQ(conn.error().code, static_cast<std::uint32_t>(WSAECONNREFUSED));
  EXPECT_TRUE(conn.error().message.ends_with(" (os error 10061)")) << conn.error().message;
  EXPECT_GT(conn.error().message.size(), std::string_view(" (os error 10061)").size());
}

TEST(WinsockConnection, HangingConnectTimesOut) {
  // A listener that never accepts: once its queue is full, further handshakes are dropped.
  Listener listener(1);
  std::vector<TcpConnection> fillers;
  bool hangs = false;
  for (int i = 0; i < 64 && !hangs; ++i) {
    auto c = TcpConnection::connect(loopback(listener.port()), 200ms);
    if (c) {
      fillers.push_back(std::move(*c));
    } else {
      hangs = c.error().message == "connection timed out";
    }
  }
  if (!hangs) GTEST_SKIP() << "this system accepts past a full backlog";
  const auto start = std::chrono::steady_clock::now();
  auto conn = TcpConnection::connect(loopback(listener.port()), 300ms);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(conn.has_value());
  EXPECT_EQ(conn.error().message, "connection timed out");
  EXPECT_EQ(conn.error().code, 0u);
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 10s);
  EXPECT_EQ(TcpConnection::connect(loopback(listener.port()), 0ns).error().message,
            "connection timed out");
}

TEST(WinsockConnection, StalledPeerEndsTheSendWithAnError) {
  Listener listener;
  auto conn = TcpConnection::connect(loopback(listener.port()), 4s);
  ASSERT_TRUE(conn.has_value());
  const SOCKET peer = ::accept(listener.socket(), nullptr, nullptr);  // never read
  ASSERT_TRUE(conn->set_send_timeout(200ms).has_value());
  const auto start = std::chrono::steady_clock::now();
  auto sent = conn->send_all(pattern(64 * 1024 * 1024));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  ASSERT_FALSE(sent.has_value());
  EXPECT_NE(sent.error().code, 0u);
  EXPECT_TRUE(
      sent.error().message.ends_with(" (os error " + std::to_string(sent.error().code) + ")"));
  ::closesocket(peer);
  EXPECT_FALSE(conn->set_send_timeout(0ns).has_value());
}

TEST(WinsockResolver, LocalhostFromHostsFile) {
  auto got = resolve_address_text("localhost:9100", system_resolver());
  ASSERT_TRUE(got.has_value()) << got.error().message;
  ASSERT_FALSE(got->empty());
  for (const auto& a : *got) {
    EXPECT_EQ(a.port, 9100);
    EXPECT_TRUE(a == loopback(9100) || a.to_string() == "[::1]:9100") << a.to_string();
  }
}

}  // namespace
}  // namespace brelvik::platform
