/*
 * Checks the sequence of Windows spooler calls that sends one raw job to a printer, using a
 * scripted spooler that records each call and fails where told. `send_raw_to_spooler` settles the
 * printer name, opens the printer, starts a document and a page, writes the bytes, then ends page
 * and document and closes the handle. Because the recorded calls are compared in order, the
 * clean-up after a failure is tested as strictly as the normal path. The result is the name of the
 * printer used or a message for the user.
 */
#include <gtest/gtest.h>

#include "fixtures/scripted_spooler.h"
#include "services/spooler_transport.h"

namespace brelvik::services {
namespace {

using test::ScriptedSpooler;
using Calls = std::vector<std::string>;

// Seven bytes long; the offsets, counts and messages in the write tests depend on that length.
const std::vector<std::uint8_t> kJob = {0x1B, 0x40, 'h', 'o', 'l', 'a', 0x0A};

TEST(SpoolerTransport, PrintsOneRawJobOnTheNamedPrinter) {
  ScriptedSpooler spooler;
  auto used = send_raw_to_spooler("  EPSON TM-T20\t", kJob, spooler);
  ASSERT_TRUE(used.has_value()) << used.error();
  // The name is trimmed before use, and the trimmed form is both opened and returned.
  EXPECT_EQ(*used, "EPSON TM-T20");
  EXPECT_EQ(spooler.opened_name, u"EPSON TM-T20");
  EXPECT_EQ(spooler.doc_name, u"Brelvik Print Ticket");
  // With RAW the spooler passes the bytes on as they are instead of rendering them.
  EXPECT_EQ(spooler.datatype, u"RAW");
  EXPECT_FALSE(spooler.output_file_given);
  EXPECT_EQ(spooler.received, kJob);
  EXPECT_EQ(spooler.calls,
            (Calls{"OpenPrinterW", "StartDocPrinterW", "StartPagePrinter", "WritePrinter",
                   "EndPagePrinter", "EndDocPrinter", "ClosePrinter"}));
}

// An absent name, an empty one and one made only of spaces all mean the default printer. U+3000
// shows that Unicode spaces count as blank too.
TEST(SpoolerTransport, AbsentOrBlankNameUsesTheDefaultPrinter) {
  for (std::optional<std::string> name :
       {std::optional<std::string>{}, std::optional<std::string>{""},
        std::optional<std::string>{" \u3000 "}}) {
    ScriptedSpooler spooler;
    spooler.default_printer = u"  Caja principal ";
    auto used = send_raw_to_spooler(name, kJob, spooler);
    ASSERT_TRUE(used.has_value()) << used.error();
    EXPECT_EQ(*used, "Caja principal");
    EXPECT_EQ(spooler.opened_name, u"Caja principal");
    EXPECT_EQ(spooler.calls[0], "GetDefaultPrinterW");
    // Called twice: first to learn the buffer size, then to fetch the name.
    EXPECT_EQ(spooler.calls[1], "GetDefaultPrinterW");
  }
}

TEST(SpoolerTransport, DefaultPrinterFailures) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to this pointer type; each one prepares the spooler before
    // the call.
    void (*script)(ScriptedSpooler&);
    const char* message;
  };
  // The size query is expected to fail with error 122, insufficient buffer, and to give a size
  // above 0. Each of the first four rows departs from that in one way, and the last two get past
  // the query and fail later.
  const Case cases[] = {
      {"no default", [](ScriptedSpooler& s) { s.default_printer.reset(); },
       "No hay impresora predeterminada configurada en Windows (Win32 error 2)."},
      {"size query fails otherwise",
       [](ScriptedSpooler& s) {
         // A size of 40 looks usable, but it must be ignored because the error is not 122.
         s.size_answer = {{false, 40, 1722}};
       },
       "No hay impresora predeterminada configurada en Windows (Win32 error 1722)."},
      {"insufficient buffer with size 0",
       [](ScriptedSpooler& s) {
         s.size_answer = {{false, 0, 122}};
       },
       "No hay impresora predeterminada configurada en Windows (Win32 error 122)."},
      {"success with size 0",
       [](ScriptedSpooler& s) {
         // The call succeeded, so there is no error number to add to the message.
         s.size_answer = {{true, 0, 0}};
       },
       "No hay impresora predeterminada configurada en Windows."},
      {"fetch fails", [](ScriptedSpooler& s) { s.default_fetch_error = 1801; },
       "No se pudo obtener la impresora predeterminada de Windows (Win32 error 1801)."},
      {"blank name", [](ScriptedSpooler& s) { s.default_printer = u"  "; },
       "La impresora predeterminada de Windows está vacía."},
  };
  for (const auto& c : cases) {
    ScriptedSpooler spooler;
    c.script(spooler);
    auto used = send_raw_to_spooler(std::nullopt, kJob, spooler);
    ASSERT_FALSE(used.has_value()) << c.what;
    EXPECT_EQ(used.error(), c.message) << c.what;
    // Without a printer name nothing may be opened, so only the default printer query appears.
    for (const auto& call : spooler.calls) EXPECT_EQ(call, "GetDefaultPrinterW") << c.what;
  }
}

TEST(SpoolerTransport, DefaultNameEndsAtItsFirstNulAndKeepsBadSurrogatesVisible) {
  ScriptedSpooler spooler;
  // The final 0 ends this array as a string, so the name built below is T, a lone surrogate and x,
  // followed by an explicit NUL and text that must be ignored.
  const char16_t name[] = {u'T', 0xD800, u'x', 0};
  spooler.default_printer = std::u16string(name) + u'\0' + u"garbage";
  auto used = send_raw_to_spooler(std::nullopt, kJob, spooler);
  ASSERT_TRUE(used.has_value());
  // A lone surrogate has no UTF-8 form, so U+FFFD takes its place instead of the character
  // silently vanishing.
  EXPECT_EQ(*used, "T\uFFFDx");
}

// Each failing call, the number it leaves, and the clean-up calls that must follow it.
TEST(SpoolerTransport, FailureTable) {
  struct Case {
    const char* failing;
    std::uint32_t code;
    const char* message;
    // Whatever was started successfully must be ended, and nothing else. A failed StartPagePrinter
    // leaves no page to end, but the document and the handle remain. A failing End call does not
    // stop the later clean-up.
    Calls after;
  };
  const Case cases[] = {
      {"OpenPrinterW",
       1801,
       "No se pudo abrir la impresora 'Caja' en Windows (Win32 error 1801).",
       {}},
      {"StartDocPrinterW",
       5,
       "StartDocPrinterW falló para 'Caja' (Win32 error 5).",
       {"ClosePrinter"}},
      {"StartPagePrinter",
       21,
       "StartPagePrinter falló para 'Caja' (Win32 error 21).",
       {"EndDocPrinter", "ClosePrinter"}},
      {"EndPagePrinter",
       29,
       "Error cerrando trabajo de impresión en 'Caja' (Win32 error 29).",
       {"EndDocPrinter", "ClosePrinter"}},
      {"EndDocPrinter",
       1722,
       "Error cerrando trabajo de impresión en 'Caja' (Win32 error 1722).",
       {"ClosePrinter"}},
  };
  for (const auto& c : cases) {
    ScriptedSpooler spooler;
    // Makes the named call fail with this code, while all other calls behave normally.
    spooler.failures[c.failing] = c.code;
    auto used = send_raw_to_spooler("Caja", kJob, spooler);
    ASSERT_FALSE(used.has_value()) << c.failing;
    EXPECT_EQ(used.error(), c.message);
    auto at = std::find(spooler.calls.begin(), spooler.calls.end(), c.failing);
    // Stops here if the call was never made, since the next line steps one past `at`.
    ASSERT_NE(at, spooler.calls.end());
    EXPECT_EQ(Calls(at + 1, spooler.calls.end()), c.after) << c.failing;
  }
}

TEST(SpoolerTransport, OpenThatGivesNoHandleIsAFailure) {
  ScriptedSpooler spooler;
  spooler.known_printers = {u"Otra"};
  auto used = send_raw_to_spooler("Caja", kJob, spooler);
  ASSERT_FALSE(used.has_value());
  EXPECT_EQ(used.error(), "No se pudo abrir la impresora 'Caja' en Windows (Win32 error 1801).");
  // No ClosePrinter, because there is no handle to close.
  EXPECT_EQ(spooler.calls, Calls{"OpenPrinterW"});
}

TEST(SpoolerTransport, PartialWritesGoOnAtTheRightOffsets) {
  ScriptedSpooler spooler;
  // The spooler takes 3 bytes, then 1, then everything left once the script is used up: 3 + 1 + 3
  // = 7. Each new write must start where the last one stopped and ask only for the rest.
  spooler.write_steps = {{.accept_at_most = 3}, {.accept_at_most = 1}};
  auto used = send_raw_to_spooler("Caja", kJob, spooler);
  ASSERT_TRUE(used.has_value());
  EXPECT_EQ(spooler.received, kJob);
  ASSERT_EQ(spooler.writes.size(), 3u);
  EXPECT_EQ(spooler.writes[0].offset, 0u);
  EXPECT_EQ(spooler.writes[0].count, 7u);
  EXPECT_EQ(spooler.writes[1].offset, 3u);
  EXPECT_EQ(spooler.writes[1].count, 4u);
  EXPECT_EQ(spooler.writes[2].offset, 4u);
  EXPECT_EQ(spooler.writes[2].count, 3u);
}

TEST(SpoolerTransport, WriteFailuresNameTheBytesAlreadyTaken) {
  {
    ScriptedSpooler spooler;
    spooler.write_steps = {{.accept_at_most = 4}, {.error = 29}};
    auto used = send_raw_to_spooler("Caja", kJob, spooler);
    ASSERT_FALSE(used.has_value());
    EXPECT_EQ(used.error(), "WritePrinter falló para 'Caja' tras 4 bytes (Win32 error 29).");
    // A failed write still ends the page and the document before closing.
    EXPECT_EQ(Calls(spooler.calls.end() - 3, spooler.calls.end()),
              (Calls{"EndPagePrinter", "EndDocPrinter", "ClosePrinter"}));
  }
  {
    ScriptedSpooler spooler;
    // A write that succeeds but takes 0 bytes has to count as a failure, or the loop would repeat
    // forever without progress.
    spooler.write_steps = {{.accept_at_most = 5}, {.accept_at_most = 0}};
    auto used = send_raw_to_spooler("Caja", kJob, spooler);
    ASSERT_FALSE(used.has_value());
    EXPECT_EQ(used.error(), "WritePrinter no pudo escribir más bytes en 'Caja' tras 5 de 7 bytes.");
    EXPECT_EQ(Calls(spooler.calls.end() - 3, spooler.calls.end()),
              (Calls{"EndPagePrinter", "EndDocPrinter", "ClosePrinter"}));
  }
}

// With no bytes WritePrinter is not called at all, yet the document and page are still opened and
// closed.
TEST(SpoolerTransport, EmptyJobIsOneEmptyPage) {
  ScriptedSpooler spooler;
  auto used = send_raw_to_spooler("Caja", {}, spooler);
  ASSERT_TRUE(used.has_value());
  EXPECT_EQ(spooler.calls, (Calls{"OpenPrinterW", "StartDocPrinterW", "StartPagePrinter",
                                  "EndPagePrinter", "EndDocPrinter", "ClosePrinter"}));
}

}  // namespace
}  // namespace brelvik::services
