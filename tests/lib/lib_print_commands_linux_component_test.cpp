// The printing commands as the page calls them: JSON arguments through the real dispatch into
// the shipped bodies, a loopback listener as the network printer and a private CUPS server.
#include <gtest/gtest.h>

#include "bridge/invoke_dispatch.h"
#include "desktop/app.h"
#include "fixtures/loopback_printer.h"
#include "fixtures/private_cups.h"
#include "lib/command_registration.h"
#include "services/escpos_document.h"

namespace brelvik {
namespace {

using nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

struct Answer {
  int count = 0;
  bool ok = false;
  std::string json;
};

Answer invoke(const bridge::CommandBodies& bodies, const std::string& command, json args) {
  Answer answer;
  desktop::InvokeCall call;
  call.command = command;
  call.args = std::move(args);
  call.reply = desktop::ReplyChannel([&answer](bool ok, std::string text) {
    ++answer.count;
    answer.ok = ok;
    answer.json = std::move(text);
  });
  EXPECT_TRUE(bridge::invoke_dispatch(bodies, std::move(call))) << command;
  return answer;
}

class PrintCommands : public ::testing::Test {
 protected:
  bridge::CommandBodies bodies = make_command_bodies();
  test::LoopbackPrinter printer;
};

TEST_F(PrintCommands, TicketOverTcpFromJson) {
  auto a = invoke(bodies, "print_escpos_silent",
                  {{"req",
                    {{"mode", "tcp"},
                     {"printerIp", "127.0.0.1"},
                     {"printerPort", printer.port()},
                     {"text", "Señor Muñoz"},
                     {"copies", 2}}}});
  ASSERT_EQ(a.count, 1);
  ASSERT_TRUE(a.ok) << a.json;
  const std::string port = std::to_string(printer.port());
  EXPECT_EQ(a.json, R"({"ok":true,"bytesSent":48,"mode":"tcp","detail":"Impreso por TCP 127.0.0.1:)" + port + R"("})");
  auto jobs = printer.wait_for_jobs(2);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1].bytes, services::build_escpos_document("Senor Munoz", false));
}

TEST_F(PrintCommands, FailuresReachThePageAsJsonStrings) {
  auto bad = invoke(bodies, "print_escpos_silent",
                    {{"req", {{"mode", "tcp"}, {"printerIp", "127.0.0.1"}, {"printerPort", printer.port()},
                              {"rawBase64", "G0BI\nb2xh"}}}});
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.json, R"("Base64 ESC/POS inválido: Invalid symbol 10, offset 4.")");

  const std::uint16_t refused = test::refused_loopback_port();
  auto drawer = invoke(bodies, "open_cash_drawer",
                       {{"req", {{"mode", "tcp"}, {"printerIp", "127.0.0.1"}, {"printerPort", refused}}}});
  EXPECT_FALSE(drawer.ok);
  EXPECT_EQ(drawer.json, "\"No se pudo conectar a impresora TCP 127.0.0.1:" + std::to_string(refused) +
                             ": Connection refused (os error 111)\"");
  EXPECT_EQ(printer.accepted(), 0u);
}

TEST_F(PrintCommands, SpoolerRouteAndPrinterListThroughCups) {
  test::PrivateCups cups;
  cups.add_socket_queue("Caja", printer.port());
  cups.add_socket_queue("Barra", printer.port());
  cups.set_default("Caja");

  auto list = invoke(bodies, "list_system_printers", json::object());
  ASSERT_TRUE(list.ok) << list.json;
  EXPECT_EQ(list.json, R"(["Barra","Caja"])");

  auto drawer = invoke(bodies, "open_cash_drawer", {{"req", {{"mode", "usb"}}}});
  ASSERT_TRUE(drawer.ok) << drawer.json;
  EXPECT_EQ(drawer.json, R"({"ok":true,"bytesSent":10,"mode":"usb","detail":"Pulso RJ-11 enviado a Caja"})");
  auto jobs = printer.wait_for_jobs(1, std::chrono::seconds(30));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].bytes, Bytes(services::kDrawerPulse.begin(), services::kDrawerPulse.end()));

  auto unknown = invoke(bodies, "print_escpos_silent", {{"req", {{"mode", "TCP"}, {"printerName", "Cocina"}}}});
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.json, R"("No se pudo abrir la impresora 'Cocina' en Windows (Win32 error 1801).")");
}

}  // namespace
}  // namespace brelvik
