// Time of a probe whose only address refuses at once, and of one that connects, on loopback.
#include <benchmark/benchmark.h>

#include "fixtures/loopback_printer.h"
#include "services/server_probe.h"

namespace {

void BM_ProbeRefusedLoopback(benchmark::State& state) {
  // Asked for once, before the loop; should another process start listening on it meanwhile, the
  // check on h.ok marks the run as failed.
  const std::uint16_t port = brelvik::test::refused_loopback_port();
  for (auto _ : state) {
    auto h = brelvik::services::probe_server("127.0.0.1", port);
    if (h.ok) state.SkipWithError("something listens on the refused port");
    benchmark::DoNotOptimize(h);
  }
}
// Wall-clock time, as CPU time would leave out what the probe spends waiting.
BENCHMARK(BM_ProbeRefusedLoopback)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ProbeAcceptingLoopback(benchmark::State& state) {
  // One listener serves all iterations, so starting it is not timed.
  brelvik::test::LoopbackPrinter server;
  for (auto _ : state) {
    auto h = brelvik::services::probe_server("127.0.0.1", server.port());
    if (!h.ok) state.SkipWithError("the loopback server refused");
    benchmark::DoNotOptimize(h);
  }
}
BENCHMARK(BM_ProbeAcceptingLoopback)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
