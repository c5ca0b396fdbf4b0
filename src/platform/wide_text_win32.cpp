#include "platform/wide_text.h"

#include "text/unicode.h"

namespace brelvik::platform {

std::wstring to_wide(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const text::Decoded d = text::decode_one(utf8, pos);
    pos += d.length;
    if (d.cp < 0x10000) {
      out.push_back(static_cast<wchar_t>(d.cp));
    } else {
      const char32_t v = d.cp - 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (v & 0x3FF)));
    }
  }
  return out;
}

std::string from_wide(std::wstring_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char32_t u = static_cast<char16_t>(utf16[i]);
    char32_t cp = u;
    if (u >= 0xD800 && u <= 0xDBFF) {
      const char32_t next = i + 1 < utf16.size() ? static_cast<char16_t>(utf16[i + 1]) : 0;
      if (next >= 0xDC00 && next <= 0xDFFF) {
        cp = 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00);
        ++i;
      } else {
        cp = 0xFFFD;
      }
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      cp = 0xFFFD;
    }
    text::append_utf8(out, cp);
  }
  return out;
}

std::string from_wide_until_nul(std::wstring_view utf16) {
  const auto nul = utf16.find(L'\0');
  return from_wide(nul == std::wstring_view::npos ? utf16 : utf16.substr(0, nul));
}

}  // namespace brelvik::platform
