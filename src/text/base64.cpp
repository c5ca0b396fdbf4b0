#include "text/base64.h"

#include <array>

namespace brelvik::text {
namespace {

constexpr std::uint8_t kNotInAlphabet = 0xFF;

constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> t{};
  for (auto& v : t) v = kNotInAlphabet;
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return t;
}
constexpr auto kTable = make_table();

std::string symbol_error(const char* what, unsigned char byte, std::size_t offset) {
  return std::string(what) + std::to_string(byte) + ", offset " + std::to_string(offset) + ".";
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> decode_base64(std::string_view text) {
  // Symbols run up to the first "="; only "=" may follow them.
  std::size_t symbols = 0;
  while (symbols < text.size() && text[symbols] != '=') {
    auto byte = static_cast<unsigned char>(text[symbols]);
    if (kTable[byte] == kNotInAlphabet)
      return std::unexpected(symbol_error("Invalid symbol ", byte, symbols));
    ++symbols;
  }
  bool padding_well_formed = true;
  for (std::size_t i = symbols; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '=') continue;
    if (kTable[byte] == kNotInAlphabet)
      return std::unexpected(symbol_error("Invalid symbol ", byte, i));
    padding_well_formed = false;  // data after a "="
  }
  const std::size_t pads = text.size() - symbols;
  const std::size_t rest = symbols % 4;
  // A text of whole quads with data after a "=" has a misplaced "=", whatever the symbol count
  // before it.
  if (!padding_well_formed && text.size() % 4 == 0)
    return std::unexpected(std::string("Invalid padding"));
  if (rest == 1) return std::unexpected("Invalid input length: " + std::to_string(symbols));
  const std::size_t needed = rest == 0 ? 0 : 4 - rest;
  if (!padding_well_formed || pads != needed)
    return std::unexpected(std::string("Invalid padding"));

  std::vector<std::uint8_t> out(symbols / 4 * 3 + (rest == 0 ? 0 : rest - 1));
  std::uint8_t* o = out.data();
  std::size_t i = 0;
  for (; i + 4 <= symbols; i += 4) {
    std::uint32_t v = (std::uint32_t{kTable[static_cast<unsigned char>(text[i])]} << 18) |
                      (std::uint32_t{kTable[static_cast<unsigned char>(text[i + 1])]} << 12) |
                      (std::uint32_t{kTable[static_cast<unsigned char>(text[i + 2])]} << 6) |
                      std::uint32_t{kTable[static_cast<unsigned char>(text[i + 3])]};
    *o++ = static_cast<std::uint8_t>(v >> 16);
    *o++ = static_cast<std::uint8_t>(v >> 8);
    *o++ = static_cast<std::uint8_t>(v);
  }
  if (rest != 0) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < rest; ++k) {
      v = (v << 6) | kTable[static_cast<unsigned char>(text[i + k])];
    }
    // Two symbols carry one byte and four spare bits, three carry two bytes and two spare bits.
    const unsigned spare = rest == 2 ? 4 : 2;
    if ((v & ((1u << spare) - 1)) != 0) {
      auto last = static_cast<unsigned char>(text[symbols - 1]);
      return std::unexpected(symbol_error("Invalid last symbol ", last, symbols - 1));
    }
    v >>= spare;
    if (rest == 3) *o++ = static_cast<std::uint8_t>(v >> 8);
    *o = static_cast<std::uint8_t>(v);
  }
  return out;
}

}  // namespace brelvik::text
