/*
 * Converts between UTF-8 and UTF-16 in single passes, using decode_one and append_utf8 for the
 * UTF-8 side.
 */
#include "text/utf16.h"

#include "text/unicode.h"

namespace brelvik::text {

std::u16string to_utf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // Invalid input already arrives as U+FFFD, so valid needs no test here.
    Decoded d = decode_one(utf8, i);
    i += d.length;
    if (d.cp < 0x10000) {
      out.push_back(static_cast<char16_t>(d.cp));
    } else {
      // U+1F600 leaves 0xF600, which splits into D83D and DE00.
      char32_t v = d.cp - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
  }
  return out;
}

std::string from_utf16_lossy(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      // Only this unit is replaced; the next one is examined on its own.
      u = 0xFFFD;
    }
    append_utf8(out, u);
  }
  return out;
}

}  // namespace brelvik::text
