// Time from the call to the last byte at the printer: over TCP to a loopback printer, beside a
// plain connect, send and close of the same bytes to the same kind of listener (the floor), and
// through a private CUPS raw queue to the same kind of listener, beside `lp -o raw` of the same
// bytes to the same queue. Manual time: each iteration ends when the listener has the job's last
// byte. The run closes with the ratio of the TCP print's median to the plain send's.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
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

// Waits for the next job and gives the seconds from start to its last byte.
std::optional<double> seconds_to_last_byte(test::LoopbackPrinter& printer,
                                           Clock::time_point start) {
  auto jobs = printer.wait_for_jobs(1, std::chrono::seconds(60));
  printer.clear();
  if (jobs.size() != 1) return std::nullopt;
  return std::chrono::duration<double>(jobs[0].last_byte_at - start).count();
}

double seconds_to_last_byte(test::LoopbackPrinter& printer, Clock::time_point start,
                            benchmark::State& state) {
  const auto seconds = seconds_to_last_byte(printer, start);
  if (!seconds) state.SkipWithError("the job did not arrive");
  return seconds.value_or(0);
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

// A loopback printer with the TCP print's request and, for the plain send, the same ticket's
// bytes and the printer's address.
struct TcpBench {
  test::LoopbackPrinter printer;
  PrintEscPosRequest req;
  std::vector<std::uint8_t> bytes = build_escpos_document(ticket_text(), false);
  sockaddr_in to{};

  TcpBench() {
    req.mode = "tcp";
    req.printer_ip = "127.0.0.1";
    req.printer_port = printer.port();
    req.text = ticket_text();
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(printer.port());
  }

  // The floor under the TCP print: a blocking connect, the ticket's bytes sent and a close, with
  // nothing encoded, resolved or set. False when the send failed.
  bool plain_send() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool sent = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    for (std::size_t off = 0; sent && off < bytes.size();) {
      const ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
      sent = n > 0;
      if (sent) off += static_cast<std::size_t>(n);
    }
    if (fd >= 0) ::close(fd);
    return sent;
  }
};

bool g_ran_tcp_print = false, g_ran_plain_send = false;

void BM_PrintTcpToLastByte(benchmark::State& state) {
  TcpBench b;
  time_print_jobs(state, b.req, b.printer);
  g_ran_tcp_print = true;
}
BENCHMARK(BM_PrintTcpToLastByte)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PlainSendTcpToLastByte(benchmark::State& state) {
  TcpBench b;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!b.plain_send()) {
      state.SkipWithError("the plain send failed");
      break;
    }
    state.SetIterationTime(seconds_to_last_byte(b.printer, start, state));
  }
  g_ran_plain_send = true;
}
BENCHMARK(BM_PlainSendTcpToLastByte)->UseManualTime()->Unit(benchmark::kMicrosecond);

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// The closing note: the TCP print and the plain send taken in turns, so that a change of the
// machine's load between the two benchmarks above does not pass for a cost of either.
void print_tcp_against_plain_send() {
  constexpr int kPairs = 3000;
  TcpBench b;
  std::vector<double> print, plain;
  for (int i = 0; i < kPairs; ++i) {
    auto start = Clock::now();
    const bool printed = print_escpos_silent(b.req).has_value();
    const auto print_seconds = seconds_to_last_byte(b.printer, start);
    start = Clock::now();
    const bool sent = b.plain_send();
    const auto plain_seconds = seconds_to_last_byte(b.printer, start);
    if (!printed || !sent || !print_seconds || !plain_seconds) {
      std::printf("TCP print against the plain send: a job failed\n");
      return;
    }
    print.push_back(*print_seconds * 1e6);
    plain.push_back(*plain_seconds * 1e6);
  }
  const double print_us = median(print), plain_us = median(plain);
  std::printf(
      "TCP print to the last byte, %d in turns with a plain connect, send and close: medians "
      "%.1f us and %.1f us, ratio %.2f (goal: 1.10 or less)\n",
      kPairs, print_us, plain_us, print_us / plain_us);
}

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
  using namespace brelvik::services;
  if (g_ran_tcp_print && g_ran_plain_send) print_tcp_against_plain_send();
  benchmark::Shutdown();
  return 0;
}
