// Parser throughput on the frames real scales send.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "services/scale_frame_parser.h"

namespace {

const std::vector<std::string>& typical_frames() {
  static const std::vector<std::string> frames = {
      "ST,GS,+001.250kg\r\n", "US,GS,+  0.125kg\r\n", "S S     12.345 kg\r\n",
      "\0\0 1,5 KG \r\n",      "250 g\r\n",             "1.000 LB\r\n",
  };
  return frames;
}

void BM_ParseTypicalFrames(benchmark::State& state) {
  const auto& frames = typical_frames();
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& f : frames) {
      benchmark::DoNotOptimize(brelvik::services::parse_scale_frame(f));
      bytes += f.size();
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * frames.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ParseTypicalFrames);

// A long streamed buffer: the scan stops at the first number, the rest is only trimmed and
// upper-cased.
void BM_ParseStreamedBuffer(benchmark::State& state) {
  std::string buffer;
  while (buffer.size() < 4096) buffer += "ST,GS,+001.250kg\r\n";
  for (auto _ : state) benchmark::DoNotOptimize(brelvik::services::parse_scale_frame(buffer));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(BM_ParseStreamedBuffer);

}  // namespace
