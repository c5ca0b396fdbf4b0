/*
 * Checks how text becomes printer bytes: first the mapping to ASCII alone, then the whole document
 * built around it. The helpers turn bytes into comparable text and count code points, which is the
 * measure both parts use for length.
 */
#include <gtest/gtest.h>

#include "services/escpos_document.h"
#include "text/unicode.h"

namespace brelvik::services {
namespace {

std::string as_text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

// Steps by the decoded length, so it ends only if decode_one moves on by at least one byte, even
// on bad input.
std::size_t code_points(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += text::decode_one(s, i).length) ++n;
  return n;
}

TEST(PrinterAscii, MapsCodePointsOneToOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"Señor Muñoz, Avenida Perú 123", "Senor Munoz, Avenida Peru 123"},
      {"ÁRBOL", "ARBOL"},
      {"pingüino", "pinguino"},
      {"¡Hola!", " Hola!"},
      {"¿Qué?", " Que?"},
      {"ÀÁÂÄ ÈÉÊË ÌÍÎÏ Ñ ÒÓÔÖ ÙÚÛÜ", "AAAA EEEE IIII N OOOO UUUU"},
      {"àáâä èéêë ìíîï ñ òóôö ùúûü", "aaaa eeee iiii n oooo uuuu"},
      {"ÃÅÆÇÐÕØÝÞßãåæçðõøýþÿ×÷", "                      "},
      {"Total: 5 €", "Total: 5  "},
      {"a\tb", "a b"},
      {"l1\r\nl2\nl3\r", "l1\r\nl2\nl3\r"},
      {"e\xCC\x81", "e "},  // combining acute accent
      {"x😀y", "x y"},       // four-byte character
      {"\x7F\xC2\x80\xC2\x9F\xC2\xA0\xC2\xBA\xC2\xB0", "      "},
      {"\x01\x0B\x0C\x1F", "    "},
      {"", ""},
  };
  for (auto [in, want] : cases) {
    auto got = to_printer_ascii(in);
    EXPECT_EQ(as_text(got), want) << in;
    // Length is compared in code points, not bytes: the euro sign takes three bytes and gives one
    // space.
    EXPECT_EQ(got.size(), code_points(in)) << in;
  }
  // NUL is a control character like any other.
  EXPECT_EQ(as_text(to_printer_ascii(std::string_view("a\0b", 3))), "a b");
}

TEST(PrinterAscii, InvalidUtf8NeverGrowsTheText) {
  const std::string_view bad = "\xC3\xFF\xE2\x82 \xF0\x9F\x98";
  auto got = to_printer_ascii(bad);
  EXPECT_LE(got.size(), bad.size());
  for (auto b : got) EXPECT_TRUE(b == ' ' || (b >= 0x20 && b <= 0x7E));
}

TEST(EscPosDocument, LayoutWithAndWithoutDrawer) {
  const std::vector<std::uint8_t> empty = {0x1B, 0x40, 0x1B, 0x61, 0x00, 0x0A, 0x0A,
                                           0x0A, 0x0A, 0x1D, 0x56, 0x42, 0x00};
  EXPECT_EQ(build_escpos_document("", false), empty);
  auto with_drawer = empty;
  with_drawer.insert(with_drawer.end(),
                     {0x1B, 0x70, 0x00, 0x19, 0xFA, 0x1B, 0x70, 0x01, 0x19, 0xFA});
  EXPECT_EQ(build_escpos_document("", true), with_drawer);

  const std::string text = "Señor Muñoz\n1 x Café 2,50 €";
  auto doc = build_escpos_document(text, true);
  // 23 is the 13 fixed bytes of the empty document plus the 10 of the drawer pulse. The text
  // starts after the first 5 and ends 18 before the end, 8 for the tail and 10 for the pulse.
  ASSERT_EQ(doc.size(), 23 + code_points(text));
  EXPECT_EQ(as_text({doc.begin() + 5, doc.end() - 18}), "Senor Munoz\n1 x Cafe 2,50  ");
  EXPECT_TRUE(std::equal(kDrawerPulse.begin(), kDrawerPulse.end(), doc.end() - 10));
  // One allocation: the reserve holds everything, pulse included.
  EXPECT_GE(doc.capacity(), text.size() + 23);
  // The reserve counts text bytes, not code points. This text has 27 code points in 32 bytes, so
  // the document fills 50 bytes of a capacity of 64.
  EXPECT_EQ(doc.capacity(), text.size() + 32);
}

}  // namespace
}  // namespace brelvik::services
