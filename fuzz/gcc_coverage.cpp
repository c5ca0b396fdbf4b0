// GCC's -fsanitize-coverage=trace-pc calls one hook per basic block; libFuzzer only reads
// inline 8-bit counters. This hook hashes the caller's address into such counters, so the fuzzer
// sees new blocks as new features.
#include <cstddef>
#include <cstdint>

extern "C" void __sanitizer_cov_8bit_counters_init(std::uint8_t* start, std::uint8_t* stop);
extern "C" void __sanitizer_cov_pcs_init(const std::uintptr_t* start, const std::uintptr_t* stop);

namespace {

constexpr std::size_t kCounters = std::size_t{1} << 16;
alignas(64) std::uint8_t g_counters[kCounters];
// libFuzzer expects one (pc, flags) pair per counter; the pcs are only labels here.
std::uintptr_t g_pcs[2 * kCounters];

struct Register {
  Register() {
    for (std::size_t i = 0; i < kCounters; ++i) g_pcs[2 * i] = i + 1;
    __sanitizer_cov_8bit_counters_init(g_counters, g_counters + kCounters);
    __sanitizer_cov_pcs_init(g_pcs, g_pcs + 2 * kCounters);
  }
} g_register;

}  // namespace

extern "C" __attribute__((no_sanitize_coverage, no_sanitize_address)) void
__sanitizer_cov_trace_pc() {
  const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  std::uint8_t& c = g_counters[(pc ^ (pc >> 15)) & (kCounters - 1)];
  c = static_cast<std::uint8_t>(c + 1);
}

// GCC also reports floating-point comparisons, which libFuzzer has no use for.
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpd(double, double) {}
