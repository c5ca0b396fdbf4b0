#pragma once
// A strict JSON reader (RFC 8259, UTF-8) that builds nlohmann::json values. It exists because
// the arguments of every call are parsed on the event loop, and a general-purpose lexer that
// copies each byte of a ticket text three times costs more than the rest of the call together.
// Numbers keep the distinction the argument readers rely on: written without fraction and
// exponent they are integers (unsigned when not negative), otherwise floating point.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brelvik::json {

struct JsonParseError {
  std::size_t line = 1;    // 1-based
  std::size_t column = 1;  // 1-based, in bytes
  std::string what;
  bool too_deep = false;
};

// Containers nested deeper than max_depth are refused.
// An integer outside both 64-bit ranges is still an integer: it is held as its text as written
// (see oversized_integer_text), never rounded to a double. A number with a fraction or an
// exponent beyond the range of a double reads as an infinity, one too small for it as zero.
std::expected<nlohmann::json, JsonParseError> parse_json_text(std::string_view text,
                                                              std::size_t max_depth);

// How an oversized integer is held: a binary value of this subtype whose bytes are the digits,
// after a minus sign for a negative one. No other reader in the program makes binary values.
inline constexpr std::uint64_t kOversizedIntegerSubtype = 0x49;

nlohmann::json oversized_integer(std::string_view text);

// The text of an oversized integer, or nothing for any other value.
std::optional<std::string_view> oversized_integer_text(const nlohmann::json& value);

// Replaces every oversized integer in the value by the double nearest to it (an infinity past
// the largest), as a script's own JSON reader would read it: for values handed on to a page.
void oversized_integers_to_doubles(nlohmann::json& value);

}  // namespace brelvik::json
