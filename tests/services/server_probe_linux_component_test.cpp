// The probe against real loopback listeners. Names resolve only through an injected resolver.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "fixtures/loopback_printer.h"
#include "services/server_probe.h"

namespace brelvik::services {
namespace {

using namespace std::chrono_literals;
using platform::PlatformError;
using platform::SocketAddress;

SocketAddress loopback(std::uint16_t port) { return SocketAddress::v4({127, 0, 0, 1}, port); }

// Answers every name with a fixed list, after an optional delay.
class ListResolver : public platform::Resolver {
 public:
  std::vector<SocketAddress> answer;
  std::chrono::milliseconds delay{0};
  // Every lookup in order, so a test can check how often and with what arguments the resolver was
  // asked.
  std::vector<std::pair<std::string, std::uint16_t>> asked;

  std::expected<std::vector<SocketAddress>, PlatformError> lookup(const std::string& host,
                                                                  std::uint16_t port) override {
    asked.emplace_back(host, port);
    std::this_thread::sleep_for(delay);
    // An empty list is still a success here; this resolver has no way to fail.
    return answer;
  }
};

TEST(ProbeServerLoopback, RefusedPortAnswersAtOnceWithTheRefusal) {
  const std::uint16_t port = test::refused_loopback_port();
  const ServerHealth h = probe_server("127.0.0.1", port);
  EXPECT_FALSE(h.ok);
  EXPECT_EQ(h.host, "127.0.0.1");
  EXPECT_EQ(h.port, port);
  ASSERT_TRUE(h.error);
  // 111 is the Linux number for a refused connection, which ties this check to that platform.
  EXPECT_NE(h.error->find("(os error 111)"), std::string::npos) << *h.error;
  // Staying under the 3 s budget shows that a refusal ends the probe without waiting for the
  // timeout.
  EXPECT_LT(h.latency_ms, 3000u);
}

TEST(ProbeServerLoopback, SecondAddressAcceptsAfterTheFirstRefuses) {
  test::LoopbackPrinter server;
  ListResolver resolver;
  // Each address carries its own port, so the first can point at the refusing port and the second
  // at the listener.
  resolver.answer = {loopback(test::refused_loopback_port()), loopback(server.port())};
  resolver.delay = 30ms;
  ProbeSystem system(resolver);
  const ServerHealth h = probe_server("localhost", server.port(), system);
  EXPECT_TRUE(h.ok) << h.error.value_or("");
  // The refusal by the first address must not remain in the result once another address accepts.
  EXPECT_EQ(h.error, std::nullopt);
  EXPECT_EQ(h.host, "localhost");
  EXPECT_GE(h.latency_ms, 30u);  // the resolution counts
  ASSERT_EQ(resolver.asked.size(), 1u);
  // One lookup serves both attempts, and it receives host and port apart rather than as one text.
  EXPECT_EQ(resolver.asked[0], (std::pair<std::string, std::uint16_t>{"localhost", server.port()}));
}

TEST(ProbeServerLoopback, FullAcceptBacklogTimesOutAtTheBudget) {
  test::HangingListener listener;
  // The timeout can only be seen if the kernel leaves the connection pending, so otherwise the
  // test has nothing to measure.
  if (!listener.hangs()) GTEST_SKIP() << "this kernel accepts past the backlog";
  const auto start = std::chrono::steady_clock::now();
  const ServerHealth h = probe_server("127.0.0.1", listener.port());
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(h.ok);
  EXPECT_EQ(h.error, "connection timed out");
  // One below 3000, which leaves room for a wait that ends slightly early and then loses its
  // fraction.
  EXPECT_GE(h.latency_ms, 2999u);
  // A wide limit, so a slow machine passes but a connect without a timeout does not.
  EXPECT_LT(took, 10s);
}

TEST(ProbeServerLoopback, ConnectsAndClosesWithoutWritingOverIpv4AndIpv6) {
  for (bool ipv6 : {false, true}) {
    std::unique_ptr<test::LoopbackPrinter> server;
    try {
      server = std::make_unique<test::LoopbackPrinter>(test::LoopbackPrinterOptions{.ipv6 = ipv6});
    } catch (const std::exception& e) {
      // A machine may lack IPv6, so that round is skipped, while a failure to listen on IPv4 is a
      // real error and is rethrown. IPv4 runs first because the skip leaves the whole test.
      if (ipv6) GTEST_SKIP() << "no ::1 here: " << e.what();
      throw;
    }
    auto runtime = desktop::make_async_runtime();
    const std::string url = std::string(ipv6 ? "http://[::1]:" : "http://127.0.0.1:") +
                            std::to_string(server->port()) + "/";
    std::promise<ServerCheckResult> answer;
    // The callback refers to the local `answer`, which is valid because `get()` below waits for it
    // within the same round.
    check_server_health(url, *runtime,
                        [&](ServerCheckResult a) { answer.set_value(std::move(a)); });
    auto r = answer.get_future().get();
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->ok) << r->error.value_or("");
    // The brackets of an IPv6 host stay in the reported name.
    EXPECT_EQ(r->host, ipv6 ? "[::1]" : "127.0.0.1");
    EXPECT_EQ(r->port, server->port());
    const auto jobs = server->wait_for_jobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    // The listener records the connection as a job, and a job without bytes shows that the probe
    // closed without sending anything.
    EXPECT_TRUE(jobs[0].bytes.empty());
    EXPECT_EQ(server->accepted(), 1u);
  }
}

}  // namespace
}  // namespace brelvik::services
