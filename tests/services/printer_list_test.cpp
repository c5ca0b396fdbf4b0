/*
 * Runs list_system_printers against the scripted spooler and pins how names are cleaned up and how
 * failures are answered. The listing first asks for the size it needs and then fetches the names,
 * so the tests fail the size query or change the printers between the two calls.
 */
#include <gtest/gtest.h>

#include "fixtures/scripted_spooler.h"
#include "services/printer_list.h"

namespace brelvik::services {
namespace {

using test::ScriptedSpooler;
using Names = std::vector<std::string>;

TEST(PrinterList, TrimmedUniqueSortedByBytes) {
  ScriptedSpooler spooler;
  spooler.printer_names = {
      u"zebra", u"EPSON TM-T20", u"Microsoft Print to PDF", u"EPSON", u" EPSON ", std::nullopt,
      u"",      u"  ",           u"\\\\srv\\Cocina",        u"Ñandú"};
  auto got = list_system_printers(spooler);
  ASSERT_TRUE(got.has_value()) << got.error();
  // " EPSON " trims to a duplicate, and absent or blank names drop out. In byte order the
  // backslash (0x5C) comes before "z", and "Ñ" (0xC3 first) comes last.
  EXPECT_EQ(*got, (Names{"EPSON", "EPSON TM-T20", "Microsoft Print to PDF", "\\\\srv\\Cocina",
                         "zebra", "Ñandú"}));
}

TEST(PrinterList, NoPrinterIsAnEmptyList) {
  ScriptedSpooler spooler;
  auto got = list_system_printers(spooler);
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(got->empty());
  // A needed size of zero ends the listing after the size query.
  EXPECT_EQ(spooler.calls.size(), 1u);
}

TEST(PrinterList, SizeQueryFailures) {
  {
    ScriptedSpooler spooler;
    spooler.enum_error = 1722;
    // The needed size decides: with 0 the error is passed over, with 48 below it is reported.
    spooler.enum_needed = 0;
    auto got = list_system_printers(spooler);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->empty());
  }
  {
    ScriptedSpooler spooler;
    spooler.enum_error = 5;
    spooler.enum_needed = 48;
    auto got = list_system_printers(spooler);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(),
              "No se pudo consultar el tamaño de lista de impresoras Windows (Win32 error 5).");
  }
}

TEST(PrinterList, PrinterAddedBetweenTheCallsDoesNotOverflow) {
  ScriptedSpooler spooler;
  spooler.printer_names = {u"A"};
  spooler.printer_names_later = {{u"A", u"B"}};
  auto got = list_system_printers(spooler);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), "No se pudieron enumerar las impresoras de Windows (Win32 error 122).");
}

}  // namespace
}  // namespace brelvik::services
