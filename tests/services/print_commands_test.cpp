// The spooler route and the job rules, against the scripted spooler.
#include <gtest/gtest.h>

#include "fixtures/scripted_spooler.h"
#include "services/escpos_document.h"
#include "services/print_commands.h"

namespace brelvik::services {
namespace {

using test::ScriptedSpooler;

// Fails every lookup: no test may reach a real name server.
class NoResolver final : public platform::Resolver {
 public:
  // Hosts in the order they were looked up. An empty list proves that a print never left the
  // spooler route.
  std::vector<std::string> asked;
  std::expected<std::vector<platform::SocketAddress>, platform::PlatformError> lookup(
      const std::string& host, std::uint16_t) override {
    asked.push_back(host);
    return std::unexpected(platform::PlatformError{0, "Name or service not known"});
  }
};

// Each case builds its own Env, so the recorded calls and bytes belong to that case alone. Tests
// read them back from here after the command has returned.
struct Env {
  ScriptedSpooler spooler;
  NoResolver resolver;
  PrintFacilities facilities() { return {spooler, resolver}; }
  // A job counts as soon as StartDocPrinterW is called, so one that fails at a later step is
  // included.
  std::size_t jobs() const {
    return static_cast<std::size_t>(
        std::count(spooler.calls.begin(), spooler.calls.end(), "StartDocPrinterW"));
  }
};

// "usb" is not "tcp", so the job goes to the spooler. With no printer name set, the spooler's
// default printer is used.
PrintEscPosRequest spooler_request() {
  PrintEscPosRequest r;
  r.mode = "usb";
  return r;
}

TEST(PrintRoute, OnlyExactTcpGoesOverTheNetwork) {
  // The match is exact in case and blanks: "tcp " with a valid host and port still ends at the
  // spooler, and the address is ignored.
  for (const char* mode : {"TCP", "Tcp", " tcp", "tcp ", "", "usb", "system"}) {
    auto route = choose_print_route(mode, "10.0.0.1", 9101, "Caja");
    ASSERT_TRUE(std::holds_alternative<SpoolerRoute>(route)) << mode;
    EXPECT_EQ(std::get<SpoolerRoute>(route).printer_name, "Caja");
  }
  // Defaults fill in only for absent values. An empty host or a port of 0 is a given value and is
  // kept, as the second half shows.
  auto defaults =
      std::get<TcpRoute>(choose_print_route("tcp", std::nullopt, std::nullopt, std::nullopt));
  EXPECT_EQ(defaults.host, "192.168.1.200");
  EXPECT_EQ(defaults.port, 9100);
  auto given = std::get<TcpRoute>(choose_print_route("tcp", "", 0, std::nullopt));
  EXPECT_EQ(given.host, "");
  EXPECT_EQ(given.port, 0);
}

TEST(PrintEscPosSilent, EmptyRequestPrintsTheEmptyTicket) {
  Env env;
  auto result = print_escpos_silent(spooler_request(), env.facilities());
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_TRUE(result->ok);
  // The frame around an empty text: 2 bytes of reset, 3 of alignment, 4 line feeds and 4 for the
  // cut make 13.
  EXPECT_EQ(result->bytes_sent, 13u);
  EXPECT_EQ(result->mode, "usb");
  EXPECT_EQ(result->detail, "Impreso silenciosamente en Caja");
  EXPECT_EQ(env.spooler.received, build_escpos_document("", false));
}

TEST(PrintEscPosSilent, JobFromTextOrRawBase64) {
  struct Case {
    std::optional<std::string> text;
    std::optional<std::string> raw;
    std::optional<bool> drawer;
    std::vector<std::uint8_t> want;
  };
  const std::vector<std::uint8_t> hola = {0x1B, 0x40, 'H', 'o', 'l', 'a'};  // "G0BIb2xh"
  // Raw bytes win over the text whenever they are not blank, and are then sent as they are, even
  // with the drawer flag set. A blank raw value falls back to the text.
  const Case cases[] = {
      {"Café", std::nullopt, true, build_escpos_document("Café", true)},
      {"Café", " \t\n ", true, build_escpos_document("Café", true)},  // blank Base64 is absent
      {"Café", "G0BIb2xh", true, hola},                               // no pulse, no cut added
      {std::nullopt, "\u00A0G0BIb2xh\r\n", std::nullopt, hola},       // trimmed before decoding
  };
  for (const auto& c : cases) {
    Env env;
    auto req = spooler_request();
    req.text = c.text;
    req.raw_base64 = c.raw;
    req.open_drawer = c.drawer;
    auto result = print_escpos_silent(req, env.facilities());
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(env.spooler.received, c.want);
    EXPECT_EQ(result->bytes_sent, c.want.size());
  }
}

TEST(PrintEscPosSilent, BadBase64PrintsNothing) {
  // Offsets count from zero in the text: the line feed (10) in the first row sits at 4, so white
  // space inside the Base64 is refused, not skipped. In the last row "x" stands for 49, binary
  // 110001; two padding signs leave its low four bits unused, and they must be zero.
  const std::pair<const char*, const char*> cases[] = {
      {"G0BI\nb2xh", "Base64 ESC/POS inválido: Invalid symbol 10, offset 4."},
      {"G0BIb2x", "Base64 ESC/POS inválido: Invalid padding"},
      {"G0BIb", "Base64 ESC/POS inválido: Invalid input length: 5"},
      {"G0BIbx==", "Base64 ESC/POS inválido: Invalid last symbol 120, offset 5."},
  };
  for (auto [raw, message] : cases) {
    Env env;
    auto req = spooler_request();
    req.raw_base64 = raw;
    auto result = print_escpos_silent(req, env.facilities());
    ASSERT_FALSE(result.has_value()) << raw;
    EXPECT_EQ(result.error(), message);
    // Decoding comes before the first spooler call, so a bad job leaves nothing in the print
    // queue.
    EXPECT_TRUE(env.spooler.calls.empty());
  }
}

TEST(PrintEscPosSilent, Copies) {
  // Absent and 0 both mean one copy. 255 is the largest count the 8-bit field can hold.
  const std::pair<std::optional<std::uint8_t>, std::size_t> cases[] = {
      {std::nullopt, 1}, {0, 1}, {1, 1}, {3, 3}, {255, 255}};
  for (auto [copies, jobs] : cases) {
    Env env;
    auto req = spooler_request();
    req.text = "0123456789";
    req.copies = copies;
    auto result = print_escpos_silent(req, env.facilities());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(env.jobs(), jobs);
    // One ticket is the 13-byte frame plus 10 characters. The count covers all copies, so three of
    // them report 69.
    EXPECT_EQ(result->bytes_sent, 23 * jobs);
  }
}

TEST(PrintEscPosSilent, SpoolerModeKeepsThePagesModeAndNamesThePrinterUsed) {
  for (const char* mode : {"TCP", "Tcp", ""}) {
    Env env;
    env.spooler.default_printer = u"Predeterminada";
    PrintEscPosRequest req;
    req.mode = mode;
    // Set to show that it has no effect: a mode other than exact "tcp" must not reach the
    // resolver.
    req.printer_ip = "127.0.0.1";
    // A blank name counts as absent, so the detail names the default printer.
    req.printer_name = "  ";
    auto result = print_escpos_silent(req, env.facilities());
    ASSERT_TRUE(result.has_value());
    // The mode comes back just as the page sent it, even when empty, and is not replaced by the
    // name of the route taken.
    EXPECT_EQ(result->mode, mode);
    EXPECT_EQ(result->detail, "Impreso silenciosamente en Predeterminada");
    EXPECT_TRUE(env.resolver.asked.empty());
  }
}

TEST(PrintEscPosSilent, FailingCopyEndsTheJobWithTheTransportsMessage) {
  Env env;
  // This step comes after StartDocPrinterW, so the failed copy still shows up in jobs().
  env.spooler.failures["StartPagePrinter"] = 21;
  auto req = spooler_request();
  req.printer_name = "Caja";
  req.copies = 3;
  auto result = print_escpos_silent(req, env.facilities());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "StartPagePrinter falló para 'Caja' (Win32 error 21).");
  // The first failure ends the loop: copies two and three are never started.
  EXPECT_EQ(env.jobs(), 1u);
}

TEST(PrintEscPosSilent, EmptyPrinterIpIsNotReplacedByTheDefault) {
  Env env;
  PrintEscPosRequest req;
  req.mode = "tcp";
  // Trimming leaves an empty host, but the field is present, so the default address does not step
  // in. The absent port does become 9100.
  req.printer_ip = "  ";
  auto result = print_escpos_silent(req, env.facilities());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Dirección de impresora inválida (:9100): Name or service not known");
  EXPECT_EQ(env.resolver.asked, std::vector<std::string>{""});
}

TEST(OpenCashDrawer, SpoolerRoute) {
  Env env;
  CashDrawerRequest req;
  req.mode = "system";
  req.printer_name = " Cajón ";
  auto result = open_cash_drawer(req, env.facilities());
  ASSERT_TRUE(result.has_value());
  // The drawer job is the 10-byte pulse alone, with no ticket frame around it.
  EXPECT_EQ(result->bytes_sent, 10u);
  EXPECT_EQ(result->mode, "system");
  EXPECT_EQ(result->detail, "Pulso RJ-11 enviado a Cajón");
  EXPECT_EQ(env.spooler.received,
            std::vector<std::uint8_t>(kDrawerPulse.begin(), kDrawerPulse.end()));
  EXPECT_EQ(env.spooler.doc_name, u"Brelvik Print Ticket");

  // With neither a given name nor a default printer there is nowhere to print, and the command
  // reports that as an error.
  Env failing;
  failing.spooler.default_printer.reset();
  req.printer_name.reset();
  auto none = open_cash_drawer(req, failing.facilities());
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error(),
            "No hay impresora predeterminada configurada en Windows (Win32 error 2).");
}

}  // namespace
}  // namespace brelvik::services
