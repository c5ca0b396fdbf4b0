#pragma once
// Punycode (RFC 3492), the encoding of an international domain label after its "xn--" prefix.
#include <optional>
#include <string>
#include <string_view>

namespace brelvik::text {

// True for a label that begins with "xn--" in any case: its rest is Punycode.
bool is_ace_label(std::string_view label);

// Decodes the label text after "xn--" into UTF-8. Gives nothing for text that is not Punycode:
// a byte outside the basic code points, a digit sequence that ends early or overflows, or a
// decoded value that is not a Unicode scalar value.
std::optional<std::string> decode_punycode(std::string_view encoded);

}  // namespace brelvik::text
