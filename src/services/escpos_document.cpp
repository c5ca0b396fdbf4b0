#include "services/escpos_document.h"

#include "text/unicode.h"

namespace brelvik::services {
namespace {

// Printer byte of U+0000..U+00FF.
constexpr std::array<std::uint8_t, 256> make_latin1_table() {
  std::array<std::uint8_t, 256> t{};
  for (auto& b : t) b = ' ';
  for (unsigned c = 0x20; c <= 0x7E; ++c) t[c] = static_cast<std::uint8_t>(c);
  t['\n'] = '\n';
  t['\r'] = '\r';
  auto set = [&](std::initializer_list<unsigned> cps, char letter) {
    for (unsigned cp : cps) t[cp] = static_cast<std::uint8_t>(letter);
  };
  set({0xC0, 0xC1, 0xC2, 0xC4}, 'A');
  set({0xC8, 0xC9, 0xCA, 0xCB}, 'E');
  set({0xCC, 0xCD, 0xCE, 0xCF}, 'I');
  set({0xD1}, 'N');
  set({0xD2, 0xD3, 0xD4, 0xD6}, 'O');
  set({0xD9, 0xDA, 0xDB, 0xDC}, 'U');
  set({0xE0, 0xE1, 0xE2, 0xE4}, 'a');
  set({0xE8, 0xE9, 0xEA, 0xEB}, 'e');
  set({0xEC, 0xED, 0xEE, 0xEF}, 'i');
  set({0xF1}, 'n');
  set({0xF2, 0xF3, 0xF4, 0xF6}, 'o');
  set({0xF9, 0xFA, 0xFB, 0xFC}, 'u');
  return t;
}
constexpr auto kLatin1 = make_latin1_table();

// Writes the printer text at out, which has room for text.size() bytes (never more are
// needed); gives the end of what was written.
std::uint8_t* write_printer_ascii(std::string_view text, std::uint8_t* out) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      *out++ = kLatin1[b];
      ++i;
    } else if ((b == 0xC2 || b == 0xC3) && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
      *out++ = kLatin1[((b & 0x03u) << 6) | (s[i + 1] & 0x3Fu)];
      i += 2;
    } else {
      // Everything else is one space per code point (or per maximal invalid subpart).
      *out++ = ' ';
      i += text::decode_one(text, i).length;
    }
  }
  return out;
}

// Appends the printer text to out within its reserved capacity.
void append_printer_ascii(std::string_view text, std::vector<std::uint8_t>& out) {
  const std::size_t at = out.size();
  out.resize(at + text.size());
  std::uint8_t* end = write_printer_ascii(text, out.data() + at);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace

std::vector<std::uint8_t> to_printer_ascii(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size());
  append_printer_ascii(text, out);
  return out;
}

EscPosDocument build_escpos_document(std::string_view text, bool open_drawer) {
  static constexpr std::uint8_t kHeader[] = {0x1B, 0x40, 0x1B, 0x61, 0x00};
  static constexpr std::uint8_t kTrailer[] = {0x0A, 0x0A, 0x0A, 0x0A, 0x1D, 0x56, 0x42, 0x00};
  EscPosDocument doc;
  doc.reserve(text.size() + 32);
  doc.insert(doc.end(), std::begin(kHeader), std::end(kHeader));
  append_printer_ascii(text, doc);
  doc.insert(doc.end(), std::begin(kTrailer), std::end(kTrailer));
  if (open_drawer) doc.insert(doc.end(), kDrawerPulse.begin(), kDrawerPulse.end());
  return doc;
}

}  // namespace brelvik::services
