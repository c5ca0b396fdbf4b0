#pragma once
// Unicode helpers shared by every part that trims, upper-cases or decodes outside text.
// All strings are UTF-8. Tables come from the Unicode Character Database at build time.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brelvik::text {

// True for the code points with the Unicode White_Space property.
bool is_white_space(char32_t cp);

// Removes White_Space code points from both ends. Bytes that are not valid UTF-8 are never
// white space, so they stop the trim.
std::string_view trim(std::string_view s);

// Full (unconditional) upper-case mapping: "ß" -> "SS", "ſ" -> "S". Invalid bytes pass through.
std::string to_upper(std::string_view s);

// Decodes bytes as UTF-8, each maximal invalid subpart replaced by U+FFFD.
std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes);
std::string decode_utf8_lossy(std::string_view bytes);

// Removes every U+0000.
std::string remove_nul(std::string_view s);

// Reads one code point at s[pos]; on invalid input gives U+FFFD and a length of 1..3 bytes
// (the maximal subpart). pos must be < s.size().
struct Decoded {
  char32_t cp;
  std::size_t length;
  bool valid;
};
Decoded decode_one(std::string_view s, std::size_t pos);

// Appends the UTF-8 form of cp.
void append_utf8(std::string& out, char32_t cp);

}  // namespace brelvik::text
