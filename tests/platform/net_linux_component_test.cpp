#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <thread>
#include <numeric>

#include <gtest/gtest.h>

#include "fixtures/loopback_printer.h"
#include "platform/net.h"

namespace brelvik::platform {
namespace {

using namespace std::chrono_literals;
using test::LoopbackPrinter;
using test::LoopbackPrinterOptions;

SocketAddress loopback(std::uint16_t port) { return SocketAddress::v4({127, 0, 0, 1}, port); }

std::vector<std::uint8_t> pattern(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 251);
  return bytes;
}

TEST(SystemResolver, LocalhostFromHostsFile) {
  auto got = resolve_address_text("localhost:9100", system_resolver());
  ASSERT_TRUE(got.has_value()) << got.error().message;
  ASSERT_FALSE(got->empty());
  for (const auto& a : *got) {
    EXPECT_EQ(a.port, 9100);
    EXPECT_TRUE(a == loopback(9100) || a.to_string() == "[::1]:9100") << a.to_string();
  }
}

TEST(TcpConnection, DeliversEveryByteOverIpv4AndIpv6) {
  for (bool ipv6 : {false, true}) {
    std::unique_ptr<LoopbackPrinter> printer;
    try {
      printer = std::make_unique<LoopbackPrinter>(LoopbackPrinterOptions{.ipv6 = ipv6});
    } catch (const std::exception& e) {
      if (ipv6) GTEST_SKIP() << "no ::1 here: " << e.what();
      throw;
    }
    auto address = *parse_socket_address(
        (ipv6 ? "[::1]:" : "127.0.0.1:") + std::to_string(printer->port()));
    const auto bytes = pattern(3 * 1024 * 1024 + 7);
    {
      auto conn = TcpConnection::connect(address, 4s);
      ASSERT_TRUE(conn.has_value()) << conn.error().message;
      ASSERT_TRUE(conn->set_send_timeout(4s).has_value());
      auto sent = conn->send_all(bytes);
      ASSERT_TRUE(sent.has_value()) << sent.error().message;
    }
    auto jobs = printer->wait_for_jobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].bytes == bytes) << "received " << jobs[0].bytes.size();
  }
}

TEST(TcpConnection, RefusedPortGivesTheSystemText) {
  auto conn = TcpConnection::connect(loopback(test::refused_loopback_port()), 4s);
  ASSERT_FALSE(conn.has_value());
  EXPECT_EQ(conn.error().code, static_cast<std::uint32_t>(ECONNREFUSED));
  EXPECT_EQ(conn.error().message, "Connection refused (os error 111)");
}

TEST(TcpConnection, HangingConnectTimesOut) {
  test::HangingListener listener;
  ASSERT_TRUE(listener.hangs()) << "this kernel accepts past a full backlog";
  const auto start = std::chrono::steady_clock::now();
  auto conn = TcpConnection::connect(loopback(listener.port()), 300ms);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(conn.has_value());
  EXPECT_EQ(conn.error().message, "connection timed out");
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 10s);
  EXPECT_FALSE(TcpConnection::connect(loopback(listener.port()), 0ns).has_value());
}

TEST(TcpConnection, StalledPeerEndsTheSendAtTheTimeOut) {
  LoopbackPrinter printer({.read = false, .receive_buffer = 4096});
  auto conn = TcpConnection::connect(loopback(printer.port()), 4s);
  ASSERT_TRUE(conn.has_value());
  ASSERT_TRUE(conn->set_send_timeout(200ms).has_value());
  auto sent = conn->send_all(pattern(32 * 1024 * 1024));
  ASSERT_FALSE(sent.has_value());
  EXPECT_EQ(sent.error().code, static_cast<std::uint32_t>(EAGAIN));
  EXPECT_EQ(sent.error().message, "Resource temporarily unavailable (os error 11)");
}

TEST(TcpConnection, PeerThatHungUpIsAnErrorNotASignal) {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), len), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
  auto conn = TcpConnection::connect(loopback(ntohs(a.sin_port)), 4s);
  ASSERT_TRUE(conn.has_value());
  ::close(::accept(listener, nullptr, nullptr));
  ::close(listener);
  // Without MSG_NOSIGNAL this would end the test program with SIGPIPE.
  auto sent = conn->send_all(pattern(16 * 1024 * 1024));
  ASSERT_FALSE(sent.has_value());
  EXPECT_TRUE(sent.error().code == EPIPE || sent.error().code == ECONNRESET) << sent.error().message;
}

// A printer that answers with status bytes must still get the whole job: closing a socket
// over unread bytes resets the connection and drops what is still queued for the printer.
TEST(TcpConnection, StatusBytesFromThePrinterDoNotCostTheTail) {
  LoopbackPrinter printer({.greeting = {0x14, 0x00, 0x00, 0x0F},
                           .receive_buffer = 16 * 1024,
                           .read_pause = 200us});
  const auto bytes = pattern(2 * 1024 * 1024);
  {
    auto conn = TcpConnection::connect(loopback(printer.port()), 4s);
    ASSERT_TRUE(conn.has_value());
    ASSERT_TRUE(conn->set_send_timeout(4s).has_value());
    std::this_thread::sleep_for(50ms);  // let the status bytes arrive
    ASSERT_TRUE(conn->send_all(bytes).has_value());
  }
  auto jobs = printer.wait_for_jobs(1, 30s);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].bytes.size(), bytes.size());
  EXPECT_TRUE(jobs[0].bytes == bytes);
}

}  // namespace
}  // namespace brelvik::platform
