// The spooler route through a private CUPS server whose raw queues print to loopback listeners.
#include <gtest/gtest.h>

#include "fixtures/loopback_printer.h"
#include "fixtures/private_cups.h"
#include "services/escpos_document.h"
#include "services/print_commands.h"
#include "services/printer_list.h"
#include "services/spooler_transport.h"

namespace brelvik::services {
namespace {

using test::LoopbackPrinter;
using test::PrivateCups;
using Bytes = std::vector<std::uint8_t>;

// The listener is a member built before SetUp runs, so its port is known when the queue is made.
// Being declared first, it is also destroyed last, after the server that prints to it.
class CupsSpooler : public ::testing::Test {
 protected:
  void SetUp() override {
    cups_ = std::make_unique<PrivateCups>();
    cups_->add_socket_queue("Caja", printer_.port());
  }
  LoopbackPrinter printer_;
  std::unique_ptr<PrivateCups> cups_;
};

TEST_F(CupsSpooler, TicketArrivesByteForByte) {
  PrintEscPosRequest req;
  req.mode = "usb";
  // The spaces around the name must be trimmed before the queue is looked up, and the answer
  // carries the trimmed name.
  req.printer_name = " Caja ";
  req.text = "Señor Muñoz\n¡Gracias por su visita!";
  req.open_drawer = true;
  req.copies = 2;
  auto result = print_escpos_silent(req);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->detail, "Impreso silenciosamente en Caja");
  const Bytes want = build_escpos_document(*req.text, true);
  // Each copy is a whole document in a job of its own, so two copies count twice the bytes and
  // reach the listener as two equal jobs.
  EXPECT_EQ(result->bytes_sent, 2 * want.size());
  auto jobs = printer_.wait_for_jobs(2, std::chrono::seconds(30));
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].bytes, want);
  EXPECT_EQ(jobs[1].bytes, want);
}

TEST_F(CupsSpooler, DrawerPulseAsAJobOfItsOwn) {
  CashDrawerRequest req;
  req.mode = "system";
  req.printer_name = "Caja";
  auto result = open_cash_drawer(req);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->detail, "Pulso RJ-11 enviado a Caja");
  auto jobs = printer_.wait_for_jobs(1, std::chrono::seconds(30));
  ASSERT_EQ(jobs.size(), 1u);
  // The job holds the pulse alone, without the reset, feed and cut that a ticket would bring.
  EXPECT_EQ(jobs[0].bytes, Bytes(kDrawerPulse.begin(), kDrawerPulse.end()));
}

TEST_F(CupsSpooler, DefaultPrinterWhenTheNameIsAbsentOrBlank) {
  // The private server starts without a default queue, so this has to run before set_default
  // below.
  auto none = send_raw_to_spooler(std::nullopt, kDrawerPulse);
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error(), "No hay impresora predeterminada configurada en Windows (Win32 error 2).");

  cups_->set_default("Caja");
  // A name of blanks only is treated like an absent one, and the answer tells which queue was
  // used.
  for (std::optional<std::string> name : {std::optional<std::string>{}, std::optional<std::string>{"  "}}) {
    auto used = send_raw_to_spooler(name, kDrawerPulse);
    ASSERT_TRUE(used.has_value()) << used.error();
    EXPECT_EQ(*used, "Caja");
  }
  EXPECT_EQ(printer_.wait_for_jobs(2, std::chrono::seconds(30)).size(), 2u);
}

TEST_F(CupsSpooler, UnknownPrinterAndRefusingQueue) {
  auto unknown = send_raw_to_spooler("NoExiste", kDrawerPulse);
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error(), "No se pudo abrir la impresora 'NoExiste' en Windows (Win32 error 1801).");

  // The queue still exists but takes no jobs, so the failure comes when the document is started
  // and not when the printer is opened.
  ASSERT_EQ(cups_->run({"cupsreject", "Caja"}).status, 0);
  auto refused = send_raw_to_spooler("Caja", kDrawerPulse);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "StartDocPrinterW falló para 'Caja' (Win32 error 21).");
  // Waiting for the server to fall idle first makes the zero meaningful: a job still on its way
  // would not have been counted yet.
  EXPECT_TRUE(cups_->wait_until_idle());
  EXPECT_EQ(printer_.accepted(), 0u);
}

TEST_F(CupsSpooler, ListAnswersTheQueuesSorted) {
  // Added out of order on purpose. They share one listener, since only the names matter here, and
  // "Caja" in the result comes from SetUp.
  for (const char* name : {"zebra", "EPSON_TM-T20", "Microsoft_Print_to_PDF", "EPSON"}) {
    cups_->add_socket_queue(name, printer_.port());
  }
  auto names = list_system_printers();
  ASSERT_TRUE(names.has_value()) << names.error();
  EXPECT_EQ(*names, (std::vector<std::string>{"Caja", "EPSON", "EPSON_TM-T20", "Microsoft_Print_to_PDF", "zebra"}));
}

TEST_F(CupsSpooler, UnreachableServerIsToldApartFromAnUnknownPrinter) {
  // The address is copied because cups_ is gone after the reset, and the variable set below still
  // needs it.
  const std::string server = cups_->server();
  cups_.reset();  // stops cupsd; point at its now silent port
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  auto used = send_raw_to_spooler("Caja", kDrawerPulse);
  // The list, like the Windows one, answers a spooler that cannot be asked with no printers.
  auto names = list_system_printers();
  ::unsetenv("CUPS_SERVER");
  // The checks wait until the variable is cleared, because a failed ASSERT returns at once and
  // would leave CUPS_SERVER set for later tests.
  ASSERT_TRUE(names.has_value());
  EXPECT_TRUE(names->empty());
  ASSERT_FALSE(used.has_value());
  EXPECT_EQ(used.error(), "No se pudo abrir la impresora 'Caja' en Windows (Win32 error 1722).");
}

}  // namespace
}  // namespace brelvik::services
