// A whole read_scale_weight against a pseudo-terminal scale that answers the poll at once,
// beside the 1.2 s reading window that bounds a silent scale.
#include <benchmark/benchmark.h>

#include "fixtures/pty_scale.h"
#include "platform/serial_linux.h"
#include "services/scale_reader.h"

namespace {

using namespace std::chrono_literals;

void BM_ReadScaleAnsweringAtOnce(benchmark::State& state) {
  auto serial = brelvik::platform::make_linux_serial_facility();
  for (auto _ : state) {
    state.PauseTiming();
    // Opened anew for each read and held by pointer, so that reset() below can destroy it while
    // the clock is stopped; a plain local would be destroyed after ResumeTiming, inside the
    // measured time.
    auto scale = std::make_unique<brelvik::test::PtyScale>();
    scale->answer({{0ms, "ST,GS,+001.250kg\r\n"}});
    const brelvik::ReadScaleRequest req{scale->port_name(), std::nullopt, std::nullopt};
    state.ResumeTiming();
    auto r = brelvik::services::read_scale_weight(req, *serial);
    state.PauseTiming();
    // An empty result is tested first, as ok may be read only when r holds a reading.
    if (!r || !r->ok) state.SkipWithError("scale did not answer");
    scale.reset();
    state.ResumeTiming();
  }
  state.counters["window_ms"] = static_cast<double>(brelvik::services::kScaleReadingWindow.count());
}
BENCHMARK(BM_ReadScaleAnsweringAtOnce)->Unit(benchmark::kMicrosecond)->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReadSilentScale(benchmark::State& state) {
  auto serial = brelvik::platform::make_linux_serial_facility();
  for (auto _ : state) {
    // Unlike in the benchmark above, the scale's set-up and teardown are timed too.
    brelvik::test::PtyScale scale;
    scale.stay_silent();
    auto r = brelvik::services::read_scale_weight({scale.port_name(), std::nullopt, std::nullopt}, *serial);
    benchmark::DoNotOptimize(r);
  }
}
// A fixed count of three, since each read may take the whole 1.2 s: about 3.6 s in all.
BENCHMARK(BM_ReadSilentScale)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
