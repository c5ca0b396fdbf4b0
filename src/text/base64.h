#pragma once
// Strict Base64 decoding (RFC 4648, standard alphabet, padding required).
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace brelvik::text {

// Decodes text whose length is a multiple of four, ending in exactly the "=" signs the data
// needs, with the unused bits of the last symbol zero. Any other byte, white space and line
// breaks included, is an error. The error texts:
//   "Invalid symbol B, offset N."       a byte outside the alphabet (B its value, N from 0)
//   "Invalid last symbol B, offset N."  the last symbol leaves bits that are not zero
//   "Invalid padding"                   "=" signs missing, misplaced or in excess
//   "Invalid input length: N"           N symbols, a count no Base64 text can have
std::expected<std::vector<std::uint8_t>, std::string> decode_base64(std::string_view text);

}  // namespace brelvik::text
