#pragma once
// Percent-encoding sets of web addresses and percent-decoding.
#include <string>
#include <string_view>

namespace brelvik::url {

enum class EncodeSet { c0_control, fragment, query, special_query, path, userinfo };

bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends s with every byte of the set (and every non-ASCII byte) written as %XX.
void percent_encode_append(std::string& out, std::string_view s, EncodeSet set);

// %XX sequences become bytes; a '%' not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view s);

}  // namespace brelvik::url
