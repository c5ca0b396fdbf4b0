#include "bridge/value_description.h"

#include <cmath>

#include "json/json_parser.h"
#include "json/json_text.h"
#include "text/unicode.h"

namespace brelvik::bridge {

using json::append_shortest_double;
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The string between double quotes, with '"', '\' and control characters escaped.
void append_quoted(std::string& out, std::string_view s) {
  out += '"';
  std::size_t i = 0;
  while (i < s.size()) {
    const text::Decoded d = text::decode_one(s, i);
    const char32_t cp = d.cp;
    if (cp == '"' || cp == '\\') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\t') {
      out += "\\t";
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp == '\r') {
      out += "\\r";
    } else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
      out += "\\u00";
      out += kHex[(cp >> 4) & 0xF];
      out += kHex[cp & 0xF];
    } else if (d.valid) {
      out.append(s.data() + i, d.length);
    } else {
      text::append_utf8(out, cp);
    }
    i += d.length;
  }
  out += '"';
}

}  // namespace

std::string describe_json_value(const nlohmann::json& value) {
  using T = nlohmann::json::value_t;
  std::string out;
  switch (value.type()) {
    case T::null:
      return "null";
    case T::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case T::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case T::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case T::number_float: {
      const double d = value.get<double>();
      out = "floating point `";
      if (std::isfinite(d)) {
        append_shortest_double(out, d);
      } else {
        out += std::isnan(d) ? "NaN" : (d < 0 ? "-inf" : "inf");
      }
      out += '`';
      return out;
    }
    case T::string:
      out = "string ";
      append_quoted(out, value.get_ref<const std::string&>());
      return out;
    case T::array:
      return "sequence";
    case T::object:
      return "map";
    case T::binary:
      if (const auto digits = json::oversized_integer_text(value)) {
        out = "integer `";
        out += *digits;
        out += '`';
        return out;
      }
      return "byte array";
    case T::discarded:
      break;
  }
  return "unit value";
}

}  // namespace brelvik::bridge
