// Any text as a print job's rawBase64 or ticket text. Checked: the strict decoder accepts exactly
// the canonical encodings (encoding what it decoded gives the input back) and otherwise answers
// one of its four faults; the printer text holds only printable ASCII, LF and CR, never more
// bytes than the text, and the ticket is exactly 13 or 23 bytes longer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fixtures/base64_encoder.h"
#include "fuzz_check.h"
#include "services/escpos_document.h"
#include "text/base64.h"

using brelvik::fuzz::check;
using brelvik::test::encode_base64;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto decoded = brelvik::text::decode_base64(text);
  if (decoded) {
    check(encode_base64(*decoded) == text);
  } else {
    const std::string& e = decoded.error();
    check(e.starts_with("Invalid symbol ") || e.starts_with("Invalid last symbol ") ||
          e == "Invalid padding" || e.starts_with("Invalid input length: "));
  }

  const auto printer_text = brelvik::services::to_printer_ascii(text);
  check(printer_text.size() <= size);
  for (std::uint8_t b : printer_text) check((b >= 0x20 && b <= 0x7E) || b == '\n' || b == '\r');
  const bool drawer = size % 2 == 1;
  const auto doc = brelvik::services::build_escpos_document(text, drawer);
  check(doc.size() == printer_text.size() + (drawer ? 23 : 13));
  return 0;
}
