// Time from the call to the last byte at the printer: over TCP to a loopback printer, beside a
// plain connect, send and close of the same bytes to the same kind of listener (the floor), and
// through a private CUPS raw queue to the same kind of listener, beside `lp -o raw` of the same
// bytes to the same queue. Manual time: each iteration ends when the listener has the job's last
// byte. The run closes with the TCP print's median over the plain send's.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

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

// Seconds to the last byte of each iteration of one benchmark's last run, for the closing note.
struct Samples {
  std::vector<double> seconds;
  double median() const {
    if (seconds.empty()) return 0;
    std::vector<double> v = seconds;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  }
};
Samples g_tcp_print, g_plain_send;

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
                     test::LoopbackPrinter& printer, Samples* samples = nullptr) {
  if (samples) samples->seconds.clear();
  for (auto _ : state) {
    const auto start = Clock::now();
    auto result = print_escpos_silent(req);
    if (!result) {
      state.SkipWithError(result.error().c_str());
      break;
    }
    const double seconds = seconds_to_last_byte(printer, start, state);
    state.SetIterationTime(seconds);
    if (samples) samples->seconds.push_back(seconds);
  }
}

void BM_PrintTcpToLastByte(benchmark::State& state) {
  test::LoopbackPrinter printer;
  PrintEscPosRequest req;
  req.mode = "tcp";
  req.printer_ip = "127.0.0.1";
  req.printer_port = printer.port();
  req.text = ticket_text();
  time_print_jobs(state, req, printer, &g_tcp_print);
}
BENCHMARK(BM_PrintTcpToLastByte)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The floor under the TCP print: a blocking connect, one send of the ticket's bytes and a close,
// with nothing resolved, encoded or set.
void BM_PlainSendTcpToLastByte(benchmark::State& state) {
  test::LoopbackPrinter printer;
  const auto doc = build_escpos_document(ticket_text(), false);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(printer.port());
  g_plain_send.seconds.clear();
  for (auto _ : state) {
    const auto start = Clock::now();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool sent = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    for (std::size_t off = 0; sent && off < doc.size();) {
      const ssize_t n = ::send(fd, doc.data() + off, doc.size() - off, MSG_NOSIGNAL);
      sent = n > 0;
      if (sent) off += static_cast<std::size_t>(n);
    }
    if (fd >= 0) ::close(fd);
    if (!sent) {
      state.SkipWithError("the plain send failed");
      break;
    }
    const double seconds = seconds_to_last_byte(printer, start, state);
    state.SetIterationTime(seconds);
    g_plain_send.seconds.push_back(seconds);
  }
}
BENCHMARK(BM_PlainSendTcpToLastByte)->UseManualTime()->Unit(benchmark::kMicrosecond);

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

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  using brelvik::services::g_plain_send;
  using brelvik::services::g_tcp_print;
  if (!g_tcp_print.seconds.empty() && !g_plain_send.seconds.empty()) {
    const double print_us = g_tcp_print.median() * 1e6;
    const double plain_us = g_plain_send.median() * 1e6;
    std::printf(
        "TCP print to the last byte: median %.1f us; plain connect, send and close: median %.1f "
        "us; ratio %.2f (goal: 1.10 or less)\n",
        print_us, plain_us, print_us / plain_us);
  }
  benchmark::Shutdown();
  return 0;
}
