// The probe's budget arithmetic, shown with a scripted clock: real sockets cannot hit exact
// nanoseconds. The behaviour against real listeners is in the component test.
#include "services/server_probe.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

namespace brelvik::services {
namespace {

using namespace std::chrono_literals;
using platform::PlatformError;
using platform::SocketAddress;

SocketAddress addr(std::uint8_t last, std::uint16_t port) {
  return SocketAddress::v4({127, 0, 0, last}, port);
}

// Each call of now() advances by the next step of the script (then by the last one again).
class ScriptedProbe : public ProbeSystem {
 public:
  // With an empty script the clock stands still.
  std::vector<std::chrono::nanoseconds> clock_steps;
  // By default a success without addresses.
  std::expected<std::vector<SocketAddress>, PlatformError> resolution;
  // Outcome of each connect in turn: true accepts.
  std::vector<bool> accepts;
  // The time allowed to each connect. Its length is also the number of attempts made.
  std::vector<std::chrono::nanoseconds> timeouts;
  std::vector<std::string> resolved_texts;
  std::thread::id resolved_on;
  bool throw_on_resolve = false;

  // Steps are added up, not returned as they are. The script {0ns, 1'999'999ns} gives the readings
  // 0, 1.999999 ms, 3.999998 ms and so on, so every extra clock reading in the probe shifts the
  // expected latency.
  std::chrono::steady_clock::time_point now() override {
    const auto step = clock_steps.empty()           ? 0ns
                      : calls_ < clock_steps.size() ? clock_steps[calls_]
                                                    : clock_steps.back();
    ++calls_;
    t_ += step;
    return t_;
  }
  std::expected<std::vector<SocketAddress>, PlatformError> resolve(std::string_view text) override {
    // Throws before anything is recorded, so `resolved_texts` stays empty in that case.
    if (throw_on_resolve) throw std::runtime_error("resolver crashed");
    resolved_texts.emplace_back(text);
    resolved_on = std::this_thread::get_id();
    return resolution;
  }
  std::expected<platform::TcpConnection, PlatformError> connect(
      const SocketAddress&, std::chrono::nanoseconds timeout) override {
    timeouts.push_back(timeout);
    // The timeout has already been pushed, so the first attempt sees size 1 and reads
    // `accepts[0]`. Attempts beyond the end of `accepts` are refused.
    const bool ok = timeouts.size() <= accepts.size() && accepts[timeouts.size() - 1];
    if (ok) return platform::TcpConnection{};
    // The number tells the attempts apart, so a test can see which failure was reported.
    return std::unexpected(PlatformError{111, "refused #" + std::to_string(timeouts.size())});
  }

 private:
  std::size_t calls_ = 0;
  std::chrono::steady_clock::time_point t_{};
};

// The clock reads 0 s, then 0.250000002 s, 1.250000002 s, 2.999999999 s and 3 s before the four
// attempts. The budget is 3 s from the start, resolution included, so the attempts share it rather
// than getting 3 s each. At the last of these readings nothing is left and the fourth address is
// not tried.
TEST(ProbeServer, EachAttemptGetsTheRestOfTheBudgetToTheNanosecond) {
  ScriptedProbe p;
  // start, before attempts 1 to 4, then the end
  p.clock_steps = {0ns, 250'000'002ns, 1'000'000'000ns, 1'749'999'997ns, 1ns};
  p.resolution = std::vector{addr(1, 80), addr(2, 80), addr(3, 80), addr(4, 80)};
  const ServerHealth h = probe_server("caja.example", 80, p);
  ASSERT_EQ(p.timeouts.size(), 3u);
  EXPECT_EQ(p.timeouts[0], 3s - 250'000'002ns);
  EXPECT_EQ(p.timeouts[1], 3s - 1'250'000'002ns);
  EXPECT_EQ(p.timeouts[2], 1ns);  // 2.999999999 s spent: one nanosecond left
  // The fourth address came up with the budget spent: the last failure stands.
  EXPECT_FALSE(h.ok);
  EXPECT_EQ(h.error, "refused #3");
  // The script has run out, so its last step of 1 ns repeats and the end reads 3.000000001 s,
  // which is cut to 3000 ms.
  EXPECT_EQ(h.latency_ms, 3000u);
  EXPECT_EQ(h.host, "caja.example");
  EXPECT_EQ(h.port, 80);
  EXPECT_EQ(p.resolved_texts, std::vector<std::string>{"caja.example:80"});
}

// Latencies follow from the repeated last step. When the second address accepts, the clock is read
// at 0, before each attempt and at the end, and 5.999997 ms becomes 5. A failed resolution needs
// only two readings, so 1.999999 ms becomes 1. In the last row the budget is gone before the first
// attempt, so although a connect would have succeeded, the result is the timeout message with 6000
// ms.
TEST(ProbeServer, OutcomesAndTheirMessages) {
  struct Case {
    const char* name;
    std::vector<std::chrono::nanoseconds> steps;
    std::expected<std::vector<SocketAddress>, PlatformError> resolution;
    std::vector<bool> accepts;
    ServerHealth want;
  } cases[] = {
      {"second address accepts",
       {0ns, 1'999'999ns},
       std::vector{addr(1, 443), addr(2, 443)},
       {false, true},
       {true, "[::1]", 443, 5, std::nullopt}},
      {"resolver fails",
       {0ns, 1'999'999ns},
       std::unexpected(PlatformError{0, "Name or service not known"}),
       {},
       {false, "[::1]", 443, 1, "No se pudo resolver [::1]:443: Name or service not known"}},
      {"nothing resolved",
       {0ns, 7'000'000ns},
       std::vector<SocketAddress>{},
       {},
       {false, "[::1]", 443, 7, "Sin direcciones IP disponibles para [::1]:443"}},
      {"resolution spent the budget",
       {0ns, 3s},
       std::vector{addr(1, 443)},
       {true},
       {false, "[::1]", 443, 6000, "Tiempo de espera agotado al conectar con el servidor."}},
  };
  for (auto& c : cases) {
    // A new probe for each case, since the clock position and the recorded timeouts carry over
    // between calls.
    ScriptedProbe p;
    p.clock_steps = c.steps;
    p.resolution = c.resolution;
    p.accepts = c.accepts;
    const ServerHealth h = probe_server("[::1]", 443, p);
    EXPECT_EQ(h.ok, c.want.ok) << c.name;
    EXPECT_EQ(h.host, c.want.host) << c.name;
    EXPECT_EQ(h.port, c.want.port) << c.name;
    EXPECT_EQ(h.latency_ms, c.want.latency_ms) << c.name;
    EXPECT_EQ(h.error, c.want.error) << c.name;
  }
}

// Fractions are cut, never rounded up, and a slightly negative duration counts as 0.
TEST(WholeMilliseconds, DropsTheRemainder) {
  EXPECT_EQ(whole_milliseconds(1'999'900ns), 1u);
  EXPECT_EQ(whole_milliseconds(999'999ns), 0u);
  EXPECT_EQ(whole_milliseconds(3s), 3000u);
  EXPECT_EQ(whole_milliseconds(3s + 999'999ns), 3000u);
  EXPECT_EQ(whole_milliseconds(-1ns), 0u);
}

// The command's answer, waited for here; the command itself waits for nothing.
ServerCheckResult checked(std::string_view url, desktop::AsyncRuntime& runtime,
                          ProbeSystem& system) {
  // The callback captures this local by reference, so the function must not return before `get()`
  // has the answer. That wait also makes what the worker recorded in `system` visible to the
  // caller.
  std::promise<ServerCheckResult> answer;
  check_server_health(
      url, runtime, [&](ServerCheckResult r) { answer.set_value(std::move(r)); }, system);
  return answer.get_future().get();
}

TEST(CheckServerHealth, PolicyFirstThenTheProbeOnABlockingWorker) {
  auto runtime = desktop::make_async_runtime();
  {
    ScriptedProbe p;
    auto r = checked("http://203.0.113.5/", *runtime, p);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("HTTP sin cifrar"), std::string::npos);
    // The URL was refused before any name was looked up.
    EXPECT_TRUE(p.resolved_texts.empty());
  }
  {
    ScriptedProbe p;
    // Without addresses the probe ends right after resolving, which is enough to see the target it
    // was given.
    p.resolution = std::vector<SocketAddress>{};
    auto r = checked("  HTTPS://Caja.Example/pos ", *runtime, p);
    // Success here means that the check ran, not that the server answered; an unreachable server
    // is reported inside the `ServerHealth`.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->host, "caja.example");
    EXPECT_EQ(r->port, 443);
    EXPECT_EQ(p.resolved_texts, std::vector<std::string>{"caja.example:443"});
    // Resolving can block, so it must not run on the thread that issued the command.
    EXPECT_NE(p.resolved_on, std::this_thread::get_id());
  }
  {
    ScriptedProbe p;
    p.resolution = std::vector<SocketAddress>{};
    auto r = checked("http://localhost", *runtime, p);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->port, 80);
    EXPECT_EQ(p.resolved_texts, std::vector<std::string>{"localhost:80"});
  }
  {
    ScriptedProbe p;
    // An exception on the worker has to come back as an error text; if it were lost, the caller
    // would wait forever.
    p.throw_on_resolve = true;
    auto r = checked("https://caja.example", *runtime, p);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "Error verificando conectividad con el servidor: task failed: resolver crashed");
  }
}

}  // namespace
}  // namespace brelvik::services
