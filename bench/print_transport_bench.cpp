// Time from the call to the last byte at the printer: over TCP to a loopback printer, and through
// a private CUPS raw queue to the same kind of listener, beside `lp -o raw` of the same bytes to
// the same queue. Manual time: each iteration ends when the listener has the job's last byte.
#include <benchmark/benchmark.h>

#include "fixtures/loopback_printer.h"
#include "fixtures/private_cups.h"
#include "services/escpos_document.h"
#include "services/print_commands.h"

namespace brelvik::services {
namespace {

using Clock = std::chrono::steady_clock;

std::string ticket_text() {
  std::string text;
  while (text.size() < 1024) text += "1 x Café con leche            2,50 €\n";
  return text;
}

// Waits for the next job and gives the seconds from start to its last byte.
double seconds_to_last_byte(test::LoopbackPrinter& printer, Clock::time_point start,
                            benchmark::State& state) {
  auto jobs = printer.wait_for_jobs(1, std::chrono::seconds(60));
  printer.clear();
  if (jobs.size() != 1) {
    state.SkipWithError("the job did not arrive");
    return 0;
  }
  return std::chrono::duration<double>(jobs[0].last_byte_at - start).count();
}

// Prints req once an iteration, each timed to its last byte at printer.
void time_print_jobs(benchmark::State& state, const PrintEscPosRequest& req,
                     test::LoopbackPrinter& printer) {
  for (auto _ : state) {
    const auto start = Clock::now();
    auto result = print_escpos_silent(req);
    if (!result) {
      state.SkipWithError(result.error().c_str());
      break;
    }
    state.SetIterationTime(seconds_to_last_byte(printer, start, state));
  }
}

void BM_PrintTcpToLastByte(benchmark::State& state) {
  test::LoopbackPrinter printer;
  PrintEscPosRequest req;
  req.mode = "tcp";
  req.printer_ip = "127.0.0.1";
  req.printer_port = printer.port();
  req.text = ticket_text();
  time_print_jobs(state, req, printer);
}
BENCHMARK(BM_PrintTcpToLastByte)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One private CUPS server for both CUPS benchmarks, so they run side by side on equal terms.
struct CupsBench {
  test::LoopbackPrinter printer;
  test::PrivateCups cups;
  CupsBench() { cups.add_socket_queue("Caja", printer.port()); }
  static CupsBench& get() {
    static CupsBench bench;
    return bench;
  }
};

void BM_PrintCupsToLastByte(benchmark::State& state) {
  auto& b = CupsBench::get();
  PrintEscPosRequest req;
  req.mode = "usb";
  req.printer_name = "Caja";
  req.text = ticket_text();
  time_print_jobs(state, req, b.printer);
}
BENCHMARK(BM_PrintCupsToLastByte)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LpRawToLastByte(benchmark::State& state) {
  auto& b = CupsBench::get();
  const auto doc = build_escpos_document(ticket_text(), false);
  const std::string bytes(doc.begin(), doc.end());
  for (auto _ : state) {
    const auto start = Clock::now();
    auto run = b.cups.run({"lp", "-d", "Caja", "-o", "raw"}, bytes);
    if (run.status != 0) {
      state.SkipWithError(run.output.c_str());
      break;
    }
    state.SetIterationTime(seconds_to_last_byte(b.printer, start, state));
  }
}
BENCHMARK(BM_LpRawToLastByte)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace brelvik::services
