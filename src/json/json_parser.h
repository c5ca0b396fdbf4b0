#pragma once
// A strict JSON reader (RFC 8259, UTF-8) that builds nlohmann::json values. It exists because
// the arguments of every call are parsed on the event loop, and a general-purpose lexer that
// copies each byte of a ticket text three times costs more than the rest of the call together.
// Numbers keep the distinction the argument readers rely on: written without fraction and
// exponent they are integers (unsigned when not negative), otherwise floating point.
#include <cstddef>
#include <expected>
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
std::expected<nlohmann::json, JsonParseError> parse_json_text(std::string_view text,
                                                              std::size_t max_depth);

}  // namespace brelvik::json
