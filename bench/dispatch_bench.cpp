// Cost of one native command call through the bridge: parse of the argument text, reading
// `req`, a body that does nothing, writing the PrintResult. Also name matching and the parse alone.
// The counting operator new below is malloc-backed; GCC cannot see that its delete matches.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "bridge/command_names.h"
#include "bridge/invoke_dispatch.h"
#include "desktop/invoke_args_parser.h"

namespace {

// Total of operator new calls since the program started, from whatever thread. It is never reset,
// so readers take the difference of two loads. Relaxed order is enough because the number guards
// no other data.
std::atomic<std::size_t> g_allocations{0};

}  // namespace

// Counts heap allocations, so the figures show where a call allocates.
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc may return null for a size of 0, which would read as a failure here, while operator new
  // must give a real pointer; so 0 asks for one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The sized form is replaced as well, so memory from the malloc above goes to free whichever
// delete the compiler picks.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace brelvik::bridge {
namespace {

std::string print_args_text() {
  std::string ticket;
  while (ticket.size() < 1024) ticket += "Cafe con leche        1   2,50\\n";
  // Each line is 32 characters here, since it ends in a backslash and an n that JSON decodes to
  // one newline; 32 lines make exactly 1024, so the resize cuts nothing. Another line length could
  // split that escape and leave invalid JSON.
  ticket.resize(1024);
  return R"({"req":{"mode":"tcp","printerIp":"127.0.0.1","printerPort":9100,"text":")" + ticket +
         R"(","openDrawer":false,"copies":1}})";
}

void BM_DispatchPrint1KiB(benchmark::State& state) {
  CommandBodies bodies;
  bodies.print_escpos_silent = [](PrintEscPosRequest req) -> CommandResult<PrintResult> {
    benchmark::DoNotOptimize(req.text);
    return PrintResult{.ok = true,
                       .bytes_sent = 1024,
                       .mode = std::move(req.mode),
                       .detail = "Impresión enviada a 127.0.0.1:9100"};
  };
  const std::string text = print_args_text();
  // Declared outside the loop because the reply callback writes to it by reference; it holds the
  // latest reply.
  std::string last;
  std::size_t allocations = 0;
  for (auto _ : state) {
    const std::size_t before = g_allocations.load(std::memory_order_relaxed);
    auto args = desktop::parse_invoke_args("print_escpos_silent", text);
    desktop::InvokeCall call;
    call.command = "print_escpos_silent";
    call.args = std::move(*args);
    call.reply = desktop::ReplyChannel([&last](bool, std::string json) { last = std::move(json); });
    benchmark::DoNotOptimize(invoke_dispatch(bodies, std::move(call)));
    // Only allocations between the two loads count: parse, call set-up, dispatch and reply, not
    // the text built before the loop.
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
  }
  // Checked once after the loop, untimed: the reply must carry the body's bytes_sent under its
  // JSON name.
  if (last.find("\"bytesSent\":1024") == std::string::npos) state.SkipWithError("no reply");
  state.counters["allocs/call"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DispatchPrint1KiB)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_FindCommand(benchmark::State& state) {
  const std::string names[] = {"print_escpos_silent", "get_desktop_hardware_info", "hide_to_tray",
                               "Print_escpos_silent", "not_a_command_of_ours"};
  std::size_t allocations = 0;
  for (auto _ : state) {
    const std::size_t before = g_allocations.load(std::memory_order_relaxed);
    for (const auto& n : names) benchmark::DoNotOptimize(find_command(n));
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
  }
  // An iteration looks up all five names, so this counter is for five lookups, not one.
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FindCommand)->Repetitions(9)->ReportAggregatesOnly(true);

// The argument parse alone, and the same text through nlohmann's own parser for comparison.
void BM_ParseArguments1KiB(benchmark::State& state) {
  const std::string text = print_args_text();
  for (auto _ : state) {
    auto args = desktop::parse_invoke_args("print_escpos_silent", text);
    benchmark::DoNotOptimize(args);
  }
}
BENCHMARK(BM_ParseArguments1KiB)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_NlohmannParse1KiB(benchmark::State& state) {
  const std::string text = print_args_text();
  for (auto _ : state) {
    auto json = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(json);
  }
}
BENCHMARK(BM_NlohmannParse1KiB)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace brelvik::bridge
