/*
 * Reads, checks and writes UTF-8 one code point at a time. Trimming, upper-casing and lossy
 * decoding all step through their input with decode_one, advancing by the length it reports, which
 * is at least 1 even for bad bytes, so the loops end. The generated tables supply white-space
 * ranges and upper-case mappings, and both lookups depend on ascending order.
 */
#include "text/unicode.h"

#include <algorithm>

namespace brelvik::text {
namespace {
#include "unicode_tables.inc"

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the last code point ending at s[end-1]; gives its start or npos when invalid.
std::size_t start_of_last(std::string_view s, std::size_t end, char32_t& cp) {
  // Steps back over at most four bytes, the longest UTF-8 form, to a byte that is not a
  // continuation. The decoded length must reach end exactly: in 'A' followed by 0x80, 'A' covers
  // only one byte, so the result is npos.
  std::size_t start = end;
  for (int i = 0; i < 4 && start > 0; ++i) {
    --start;
    const auto b = static_cast<unsigned char>(s[start]);
    if ((b & 0xC0) != 0x80) {
      Decoded d = decode_one(s, start);
      if (d.valid && start + d.length == end) {
        cp = d.cp;
        return start;
      }
      return std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

}  // namespace

bool is_white_space(char32_t cp) {
  for (const auto& r : kWhiteSpace) {
    // The ranges ascend, so a code point below this one cannot be in a later one.
    if (cp < r.first) return false;
    if (cp <= r.last) return true;
  }
  return false;
}

Decoded decode_one(std::string_view s, std::size_t pos) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = at(pos);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t need;
  char32_t cp;
  // These bounds apply to the second byte only. They are narrowed for E0 and F0 to refuse overlong
  // forms, for ED to refuse surrogates, and for F4 to refuse values above U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {kReplacement, 1, false};
  }
  std::size_t i = 1;
  for (; i <= need; ++i) {
    if (pos + i >= s.size()) return {kReplacement, i, false};
    const unsigned char b = at(pos + i);
    // The offending byte is not counted, so the caller reads it again as a possible start: E2 82
    // 41 gives length 2, then 'A'.
    if (b < lo || b > hi) return {kReplacement, i, false};
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, need + 1, true};
}

// Does not check cp: a surrogate would be written as three bytes, so callers must exclude it.
// U+00E9 becomes C3 A9.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string_view trim(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    Decoded d = decode_one(s, begin);
    if (!d.valid || !is_white_space(d.cp)) break;
    begin += d.length;
  }
  std::size_t end = s.size();
  while (end > begin) {
    char32_t cp = 0;
    std::size_t start = start_of_last(s, end, cp);
    // A start before begin must stop the loop, or end - begin would wrap around.
    if (start == std::string_view::npos || start < begin || !is_white_space(cp)) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

std::string to_upper(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    Decoded d = decode_one(s, pos);
    if (!d.valid) {
      out.append(s.substr(pos, d.length));
    } else if (d.cp < 0x80) {
      char c = static_cast<char>(d.cp);
      out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    } else {
      const auto* it = std::lower_bound(std::begin(kUpper), std::end(kUpper), d.cp,
                                        [](const UpperMapping& m, char32_t cp) { return m.from < cp; });
      if (it != std::end(kUpper) && it->from == d.cp) {
        // One code point can map to several; zero entries are unused slots and are skipped.
        for (char32_t m : it->to) {
          if (m != 0) append_utf8(out, m);
        }
      } else {
        out.append(s.substr(pos, d.length));
      }
    }
    pos += d.length;
  }
  return out;
}

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    Decoded d = decode_one(bytes, pos);
    if (d.valid) {
      out.append(bytes.substr(pos, d.length));
    } else {
      // The replacement takes three bytes, so the output can outgrow the reserved size.
      append_utf8(out, kReplacement);
    }
    pos += d.length;
  }
  return out;
}

std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes) {
  return decode_utf8_lossy(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string remove_nul(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // Working on bytes is enough, because multi-byte UTF-8 forms contain no zero byte.
  for (char c : s) {
    if (c != '\0') out.push_back(c);
  }
  return out;
}

}  // namespace brelvik::text
