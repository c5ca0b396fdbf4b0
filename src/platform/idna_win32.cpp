#include "platform/idna.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>
#include <string>

#include "platform/wide_text.h"
#include "text/punycode.h"
#include "text/unicode.h"

namespace brelvik::platform {
namespace {

// Code points of canonical combining class 9 (viramas), sorted.
constexpr char32_t kViramas[] = {
    0x094D,  0x09CD,  0x0A4D,  0x0ACD,  0x0B4D,  0x0BCD,  0x0C4D,  0x0CCD,  0x0D3B,  0x0D3C,
    0x0D4D,  0x0DCA,  0x0E3A,  0x0EBA,  0x0F84,  0x1039,  0x103A,  0x1714,  0x1715,  0x1734,
    0x17D2,  0x1A60,  0x1B44,  0x1BAA,  0x1BAB,  0x1BF2,  0x1BF3,  0x2D7F,  0xA806,  0xA82C,
    0xA8C4,  0xA953,  0xA9C0,  0xAAF6,  0xABED,  0x10A3F, 0x11046, 0x11070, 0x1107F, 0x110B9,
    0x11133, 0x11134, 0x111C0, 0x11235, 0x112EA, 0x1134D, 0x11442, 0x114C2, 0x115BF, 0x1163F,
    0x116B6, 0x1172B, 0x11839, 0x1193D, 0x1193E, 0x119E0, 0x11A34, 0x11A47, 0x11A99, 0x11C3F,
    0x11D44, 0x11D45, 0x11D97, 0x11F41, 0x11F42};

bool is_virama(char32_t cp) {
  return std::binary_search(std::begin(kViramas), std::end(kViramas), cp);
}

// A zero width joiner is valid only right after a virama. Some IdnToAscii implementations (Wine's
// among them) silently drop it instead of refusing the name.
bool joiners_valid(std::string_view domain) {
  char32_t previous = 0;
  for (std::size_t pos = 0; pos < domain.size();) {
    const text::Decoded d = text::decode_one(domain, pos);
    pos += d.length;
    if (d.cp == 0x200D && !is_virama(previous)) return false;
    previous = d.cp;
  }
  return true;
}

bool is_deviation(char32_t cp) {
  return cp == 0x00DF || cp == 0x03C2 || cp == 0x200C || cp == 0x200D;
}

// IdnToAscii copies an ASCII label as it is (Wine's does), so a label that is already Punycode
// is checked here as the mapping checks any other: it must decode to a non-ASCII label that the
// mapping leaves as it is. The deviation letters (sharp s, final sigma, the joiners) belong in
// such a label, but this platform's mapping is transitional and rewrites them, so a digit stands
// in for each of them in the check.
bool ace_label_valid(std::string_view label) {
  const std::optional<std::string> decoded = text::decode_punycode(label.substr(4));
  if (!decoded || !joiners_valid(*decoded)) return false;
  std::string probe;
  bool non_ascii = false;
  for (std::size_t pos = 0; pos < decoded->size();) {
    const text::Decoded d = text::decode_one(*decoded, pos);
    pos += d.length;
    non_ascii |= d.cp >= 0x80;
    if (is_deviation(d.cp)) {
      probe += '0';
    } else {
      text::append_utf8(probe, d.cp);
    }
  }
  if (!non_ascii) return false;
  const std::wstring wide = to_wide(probe);
  const int in_len = static_cast<int>(wide.size());
  const int ascii_len = IdnToAscii(0, wide.data(), in_len, nullptr, 0);
  if (ascii_len <= 0) return false;
  std::wstring ascii(static_cast<std::size_t>(ascii_len), L'\0');
  if (IdnToAscii(0, wide.data(), in_len, ascii.data(), ascii_len) != ascii_len) return false;
  const int back_len = IdnToUnicode(0, ascii.data(), ascii_len, nullptr, 0);
  if (back_len <= 0) return false;
  std::wstring back(static_cast<std::size_t>(back_len), L'\0');
  if (IdnToUnicode(0, ascii.data(), ascii_len, back.data(), back_len) != back_len) return false;
  return back == wide;
}

}  // namespace

std::expected<std::string, PlatformError> domain_to_ascii(std::string_view input) {
  // The mapping lower-cases ASCII letters; IdnToAscii leaves those of an ASCII label alone.
  std::string domain(input);
  for (char& c : domain) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  for (std::size_t start = 0; start <= domain.size();) {
    const std::size_t dot = std::min(domain.find('.', start), domain.size());
    const std::string_view label = std::string_view(domain).substr(start, dot - start);
    if (text::is_ace_label(label) && !ace_label_valid(label))
      return std::unexpected(PlatformError{0, "invalid international domain name"});
    start = dot + 1;
  }
  // Nothing left to map in an ASCII name, and IdnToAscii would add the DNS length checks that
  // web addresses leave off.
  if (std::all_of(domain.begin(), domain.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return domain;
  }
  if (!joiners_valid(domain))
    return std::unexpected(PlatformError{0, "invalid international domain name"});
  const std::wstring wide = to_wide(domain);
  if (wide.empty()) return std::string();
  if (wide.size() > static_cast<std::size_t>(INT_MAX)) {
    return std::unexpected(PlatformError{0, "domain too long"});
  }
  const int in_len = static_cast<int>(wide.size());
  const int needed = IdnToAscii(0, wide.data(), in_len, nullptr, 0);
  if (needed <= 0) return std::unexpected(os_error(static_cast<int>(GetLastError())));
  std::wstring out(static_cast<std::size_t>(needed), L'\0');
  const int n = IdnToAscii(0, wide.data(), in_len, out.data(), needed);
  if (n <= 0) return std::unexpected(os_error(static_cast<int>(GetLastError())));
  out.resize(static_cast<std::size_t>(n));
  return from_wide(out);
}

}  // namespace brelvik::platform
