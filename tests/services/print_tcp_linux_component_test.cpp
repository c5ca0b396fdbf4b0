// Printing and the drawer over raw TCP, with a loopback listener as the network printer.
#include <gtest/gtest.h>

#include "fixtures/base64_encoder.h"
#include "fixtures/loopback_printer.h"
#include "services/escpos_document.h"
#include "services/print_commands.h"
#include "services/tcp_transport.h"
#include "text/base64.h"

namespace brelvik::services {
namespace {

using namespace std::chrono_literals;
using test::encode_base64;
using test::LoopbackPrinter;
using test::LoopbackPrinterOptions;
using Bytes = std::vector<std::uint8_t>;

// The port comes from the running listener, so the listener has to exist before the request is
// built. Text, copies and the drawer flag are left to each test.
PrintEscPosRequest tcp_request(const LoopbackPrinter& printer) {
  PrintEscPosRequest r;
  r.mode = "tcp";
  r.printer_ip = printer.host();
  r.printer_port = printer.port();
  return r;
}

TEST(PrintOverTcp, TicketArrivesByteForByte) {
  LoopbackPrinter printer;
  auto req = tcp_request(printer);
  req.text = "Señor Muñoz\nTotal: 12,50 €";
  req.open_drawer = true;
  auto result = print_escpos_silent(req);
  ASSERT_TRUE(result.has_value()) << result.error();
  auto jobs = printer.wait_for_jobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  // The expected bytes are spelled out here and not built with build_escpos_document, so a change
  // in that function shows up as a difference.
  Bytes want = {0x1B, 0x40, 0x1B, 0x61, 0x00};
  // Accented letters lose their accent, and the euro sign, three bytes in UTF-8, becomes a single
  // space. That is why the text ends in two spaces.
  for (char c : std::string_view("Senor Munoz\nTotal: 12,50  "))
    want.push_back(static_cast<std::uint8_t>(c));
  want.insert(want.end(), {0x0A, 0x0A, 0x0A, 0x0A, 0x1D, 0x56, 0x42, 0x00});
  // The pulse follows the cut, so the order of frame, text, cut and drawer is part of what is
  // checked.
  want.insert(want.end(), kDrawerPulse.begin(), kDrawerPulse.end());
  EXPECT_EQ(jobs[0].bytes, want);
  // 5 bytes of opening, 26 of text, 8 of feed and cut and 10 of pulse: 49 in all.
  EXPECT_EQ(result->bytes_sent, want.size());
  EXPECT_EQ(result->mode, "tcp");
  EXPECT_EQ(result->detail, "Impreso por TCP 127.0.0.1:" + std::to_string(printer.port()));
}

TEST(PrintOverTcp, DrawerPulseAloneAndTheUntrimmedHostInTheDetail) {
  LoopbackPrinter printer;
  CashDrawerRequest req;
  req.mode = "tcp";
  // The blanks are trimmed for the connection but kept in the detail, which therefore has two
  // spaces before the address and one before the colon.
  req.printer_ip = " 127.0.0.1 ";
  req.printer_port = printer.port();
  auto result = open_cash_drawer(req);
  ASSERT_TRUE(result.has_value()) << result.error();
  auto jobs = printer.wait_for_jobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].bytes, Bytes(kDrawerPulse.begin(), kDrawerPulse.end()));
  EXPECT_EQ(result->bytes_sent, 10u);
  EXPECT_EQ(result->detail, "Pulso RJ-11 enviado a  127.0.0.1 :" + std::to_string(printer.port()));
}

TEST(PrintOverTcp, Ipv6PrinterInBrackets) {
  std::unique_ptr<LoopbackPrinter> printer;
  // The listener throws where the machine has no IPv6 loopback. The test is then skipped, since
  // that says nothing about send_tcp.
  try {
    printer = std::make_unique<LoopbackPrinter>(LoopbackPrinterOptions{.ipv6 = true});
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no ::1 here: " << e.what();
  }
  auto sent = send_tcp("[::1]", printer->port(), kDrawerPulse);
  ASSERT_TRUE(sent.has_value()) << sent.error();
  EXPECT_EQ(printer->wait_for_jobs(1).size(), 1u);
}

// The raw job is decoded once and sent unchanged per copy; the first refused copy ends the job.
TEST(PrintOverTcp, ThirdCopyRefusedAfterTwoTicketsPrinted) {
  // The second job is larger than the socket buffers, so the third connect can only come after
  // the printer stopped listening.
  LoopbackPrinter printer({.receive_buffer = 8192, .refuse_after = 2});
  Bytes job(12 * 1024 * 1024);
  // The pattern repeats every 251 bytes, which does not divide any power of two. A lost or doubled
  // block of, say, 4096 bytes shifts what follows by 80 and so cannot go unnoticed.
  for (std::size_t i = 0; i < job.size(); ++i) job[i] = static_cast<std::uint8_t>(i % 251);
  auto req = tcp_request(printer);
  req.raw_base64 = encode_base64(job);
  req.copies = 3;
  auto result = print_escpos_silent(req);
  ASSERT_FALSE(result.has_value());
  // The error replaces the whole result: the caller is not told that two tickets were already
  // printed.
  EXPECT_EQ(result.error(),
            "No se pudo conectar a impresora TCP 127.0.0.1:" + std::to_string(printer.port()) +
                ": Connection refused (os error 111)");
  auto jobs = printer.wait_for_jobs(2);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_TRUE(jobs[0].bytes == job);
  EXPECT_TRUE(jobs[1].bytes == job);
}

TEST(TcpTransport, FailureMessages) {
  const std::uint16_t refused = test::refused_loopback_port();
  const std::string at = "127.0.0.1:" + std::to_string(refused);
  auto r = send_tcp("127.0.0.1", refused, kDrawerPulse);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(),
            "No se pudo conectar a impresora TCP " + at + ": Connection refused (os error 111)");

  // A port written into the host goes to the resolver as part of the name.
  r = send_tcp("127.0.0.1:9101", refused, kDrawerPulse);
  ASSERT_FALSE(r.has_value());
  // Only the start is compared, because the rest is the resolver's own wording. The message shows
  // both ports, the one inside the host and the one passed beside it.
  EXPECT_TRUE(r.error().starts_with(
      "Dirección de impresora inválida (127.0.0.1:9101:" + std::to_string(refused) + "): "))
      << r.error();

  // The explicit length of 6 keeps the NUL and the "x" behind it; built from the plain literal,
  // the string would stop at "caja". The message must carry the name whole, NUL included.
  r = send_tcp(std::string("caja\0x", 6), 9100, kDrawerPulse);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "Dirección de impresora inválida (" + std::string("caja\0x", 6) +
                           ":9100): file name contained an unexpected NUL byte");
}

// Answers a fixed list so the resolver's order and empty answers can be shown.
class ListResolver final : public platform::Resolver {
 public:
  std::vector<platform::SocketAddress> answer;
  std::expected<std::vector<platform::SocketAddress>, platform::PlatformError> lookup(
      const std::string&, std::uint16_t port) override {
    auto out = answer;
    // The asked port overwrites whatever the answer holds, so a test can list its addresses with
    // port 0.
    for (auto& a : out) a.port = port;
    return out;
  }
};

TEST(TcpTransport, NameWithNoAddress) {
  // The answer stays empty, so the lookup succeeds with no address. This case has a message of its
  // own, different from that of a failed lookup.
  ListResolver resolver;
  auto r = send_tcp("impresora-caja", 9100, kDrawerPulse, resolver);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "No se pudo resolver impresora-caja:9100");
}

TEST(TcpTransport, OnlyTheFirstAddressIsTried) {
  test::HangingListener hanging;
  // The test needs a connect that gets neither an acceptance nor a refusal. Where the kernel
  // accepts it anyway, there would be no time-out to measure.
  ASSERT_TRUE(hanging.hangs()) << "this kernel accepts past a full backlog";
  LoopbackPrinter printer;
  ListResolver resolver;
  // The first address hangs on the hanging listener's port; the second would answer.
  resolver.answer = {platform::SocketAddress::v4({127, 0, 0, 1}, 0)};
  // Both share one port in the answer, so give the hanging one its own name's port.
  const auto start = std::chrono::steady_clock::now();
  auto r = send_tcp("  impresora-caja\t", hanging.port(), kDrawerPulse, resolver);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(r.has_value());
  // Here the name appears trimmed, unlike the detail of a finished print, which keeps the blanks.
  EXPECT_EQ(r.error(), "No se pudo conectar a impresora TCP impresora-caja:" +
                           std::to_string(hanging.port()) + ": connection timed out");
  // A refusal would come back at once; at least 3.9 s shows that the connect really waited for its
  // time-out.
  EXPECT_GE(took, 3900ms);
  EXPECT_LT(took, 10s);
  EXPECT_EQ(printer.accepted(), 0u);
}

TEST(TcpTransport, PrinterThatStopsReadingEndsTheJobAtTheSendTimeOut) {
  // Nothing reads at the far end and its buffer is small, so 32 MiB cannot fit in the socket
  // buffers and the send has to block.
  LoopbackPrinter printer({.read = false, .receive_buffer = 4096});
  Bytes big(32 * 1024 * 1024, 'x');
  const auto start = std::chrono::steady_clock::now();
  auto r = send_tcp("127.0.0.1", printer.port(), big);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(r.has_value());
  // Error 11 is what Linux returns from a blocking send whose time-out has run out, so the text
  // differs from that of a connect that timed out.
  EXPECT_EQ(r.error(),
            "Error enviando bytes ESC/POS a 127.0.0.1:" + std::to_string(printer.port()) +
                ": Resource temporarily unavailable (os error 11)");
  EXPECT_GE(took, 3900ms);
  EXPECT_LT(took, 30s);
}

TEST(TcpTransport, StatusBytesFromThePrinterNeitherDelayNorCutTheJob) {
  // The printer sends bytes that nobody asked for. On Linux, closing a socket with unread input
  // resets the connection and can discard data still on its way, so the test checks that the whole
  // ticket arrives.
  LoopbackPrinter printer({.greeting = {0x14, 0x00, 0x00, 0x0F}});
  auto req = tcp_request(printer);
  req.text = std::string(200000, 'a');
  const auto start = std::chrono::steady_clock::now();
  auto result = print_escpos_silent(req);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_LT(took, 3s);  // nothing waits for the printer's answer
  auto jobs = printer.wait_for_jobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  // 200000 characters plus the 13-byte frame.
  EXPECT_EQ(jobs[0].bytes.size(), 200013u);
}

}  // namespace
}  // namespace brelvik::services
