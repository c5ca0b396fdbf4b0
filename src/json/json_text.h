#pragma once
// Pieces of the compact JSON text that the native commands answer with. Every writer of a
// reply builds on these, so the escapes and the number forms are decided in one place.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brelvik::json {

// A JSON string: quote, backslash and control characters escaped, everything else unchanged.
// Bytes that are not valid UTF-8 become U+FFFD, so the text handed to the page is always valid.
void append_json_string(std::string& out, std::string_view text);
std::string json_string(std::string_view text);

// null when absent.
void append_json_optional_string(std::string& out, const std::optional<std::string>& text);

void append_json_uint(std::string& out, std::uint64_t value);
void append_json_bool(std::string& out, bool value);

// Shortest digits that read back as the same double: plain notation from 1e-5 up to 1e16
// (exclusive) with ".0" on integral values, else "1.5e-7" / "1e20". Finite values only.
void append_shortest_double(std::string& out, double value);

// As append_shortest_double, but NaN and infinities are written as null.
void append_json_double(std::string& out, double value);

}  // namespace brelvik::json
