// Run by winspool_cups_driver.py under Wine, whose winspool hands jobs to the driver's cupsd.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "services/printer_list.h"
#include "services/spooler_transport.h"

namespace brelvik::services {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> split(const std::string& list) {
  std::vector<std::string> out;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) out.push_back(item);
  return out;
}

TEST(Winspool, RawJobToTheNamedPrinterWithSpacesAround) {
  const std::string printer = env("BRELVIK_RAW_PRINTER");
  ASSERT_FALSE(printer.empty());
  const auto bytes = read_file(env("BRELVIK_PAYLOAD"));
  ASSERT_FALSE(bytes.empty());
  auto used = send_raw_to_spooler("  " + printer + " ", bytes);
  ASSERT_TRUE(used.has_value()) << used.error();
  EXPECT_EQ(*used, printer);
}

TEST(Winspool, RawJobToTheDefaultPrinter) {
  const auto bytes = read_file(env("BRELVIK_PAYLOAD_DEFAULT"));
  ASSERT_FALSE(bytes.empty());
  for (const std::optional<std::string>& name :
       {std::optional<std::string>(), std::optional<std::string>(" \t")}) {
    auto used = send_raw_to_spooler(name, bytes);
    ASSERT_TRUE(used.has_value()) << used.error();
    EXPECT_EQ(*used, env("BRELVIK_RAW_PRINTER"));
  }
}

TEST(Winspool, UnknownPrinterGivesTheOpenMessageWith1801) {
  const std::uint8_t bytes[] = {0x1B, 0x40};
  auto used = send_raw_to_spooler("Impresora que no existe", bytes);
  ASSERT_FALSE(used.has_value());
  EXPECT_EQ(
      used.error(),
      "No se pudo abrir la impresora 'Impresora que no existe' en Windows (Win32 error 1801).");
}

TEST(Winspool, PrinterListIsSortedByteWise) {
  auto names = list_system_printers();
  ASSERT_TRUE(names.has_value()) << names.error();
  EXPECT_EQ(*names, split(env("BRELVIK_PRINTERS_SORTED")));
}

}  // namespace
}  // namespace brelvik::services
