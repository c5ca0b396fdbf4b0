/*
 * Encodes and decodes %XX sequences. A table built at compile time holds one byte per ASCII
 * character, and in_encode_set reads the bit whose position equals the EncodeSet value, so the
 * enum order and the table bits must change together.
 */
#include "url/percent_encoding.h"

#include <array>

namespace brelvik::url {
namespace {

constexpr std::array<std::uint8_t, 128> make_table() {
  // Each bit marks membership of one set; the sets nest, each adding to the one before.
  std::array<std::uint8_t, 128> t{};
  auto add = [&t](std::string_view chars, int from_set) {
    for (char c : chars) {
      // Sets the bits from from_set to 5: '?' added at 4 gets 0x30, so path and userinfo encode it
      // but query does not.
      for (int s = from_set; s <= 5; ++s) t[static_cast<unsigned char>(c)] |= 1u << s;
    }
  };
  // 0x3F sets all six bits, so control characters are encoded in each set.
  for (int c = 0; c < 0x20; ++c) t[c] = 0x3F;
  t[0x7F] = 0x3F;
  // fragment (1): space " < > `
  t[' '] |= 1u << 1;
  t['"'] |= 1u << 1;
  t['<'] |= 1u << 1;
  t['>'] |= 1u << 1;
  t['`'] |= 1u << 1;
  // query (2) and everything built on it: space " # < >
  add(" \"#<>", 2);
  // special-query (3): query + '
  t['\''] |= 1u << 3;
  // path (4): query + ? ^ ` { }
  add("?^`{}", 4);
  // userinfo (5): path + / : ; = @ [ \ ] ^ |
  add("/:;=@[\\]^|", 5);
  return t;
}

constexpr auto kTable = make_table();

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool in_encode_set(unsigned char byte, EncodeSet set) {
  if (byte >= 0x80) return true;
  return (kTable[byte] >> static_cast<int>(set)) & 1u;
}

void percent_encode_append(std::string& out, std::string_view s, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    if (in_encode_set(b, set)) {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xF]);
    } else {
      out.push_back(ch);
    }
  }
}

std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Both digits must lie inside the text, so "%4" at the end stays as it is.
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 &&
        hex_value(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2])));
      // Decoded bytes are not scanned again: "%2541" becomes "%41", not "A".
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace brelvik::url
