#include "services/scale_frame_parser.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "text/unicode.h"

namespace brelvik::services {
namespace {

constexpr double kGramsPerKilogram = 1000.0;
constexpr double kKilogramsPerPound = 0.45359237;

ScaleReading no_weight(std::string raw, const char* message) {
  ScaleReading r;
  r.ok = false;
  r.weight_kg = 0.0;
  r.unit = "kg";
  r.stable = false;
  r.raw = std::move(raw);
  r.error = message;
  return r;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct Token {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool has_digit = false;
};

// The first run that starts with a digit or a sign. Spaces may follow a sign ("+  0.125") but
// end the token once a digit is in, so "12 34" yields "12".
std::optional<Token> first_number_token(std::string_view u) {
  std::size_t i = 0;
  while (i < u.size() && !is_digit(u[i]) && u[i] != '+' && u[i] != '-') ++i;
  if (i == u.size()) return std::nullopt;
  Token t{i, i + 1, is_digit(u[i])};
  for (std::size_t j = i + 1; j < u.size(); ++j) {
    const char c = u[j];
    if (is_digit(c)) {
      t.has_digit = true;
    } else if (c == ',' || c == '.') {
      // part of the number
    } else if (c == ' ' && !t.has_digit) {
      // spaces between a sign and its digits
    } else {
      break;
    }
    t.end = j + 1;
  }
  return t;
}

// A decimal with an optional sign and at most one point, which may open or close it (".5", "12.").
// Gives nothing for a malformed text.
std::optional<double> parse_decimal(std::string_view s) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    negative = s[pos] == '-';
    ++pos;
  }
  const std::string_view body = s.substr(pos);
  std::size_t points = 0, digits = 0;
  for (char c : body) {
    if (c == '.') {
      ++points;
    } else if (is_digit(c)) {
      ++digits;
    } else {
      return std::nullopt;
    }
  }
  if (points > 1 || digits == 0) return std::nullopt;
  double value = 0.0;
  const auto [end, ec] =
      std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::fixed);
  if (end != body.data() + body.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Below the smallest double (zeros after the point before any other digit) the weight is
    // zero; above the largest (hundreds of digits) it is no weight, as it would reach the page
    // as infinity.
    const std::string_view whole = body.substr(0, body.find('.'));
    if (whole.find_first_not_of('0') != std::string_view::npos) return std::nullopt;
    value = 0.0;
  } else if (ec != std::errc() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace

std::string normalize_weight_number(std::string_view token) {
  std::string out;
  out.reserve(token.size());
  std::size_t pos = 0;
  while (pos < token.size()) {
    const text::Decoded d = text::decode_one(token, pos);
    if (!(d.valid && text::is_white_space(d.cp))) {
      const std::string_view piece = token.substr(pos, d.length);
      if (piece == ",") {
        out.push_back('.');
      } else {
        out.append(piece);
      }
    }
    pos += d.length;
  }
  return out;
}

ScaleReading parse_scale_frame(std::string_view frame) {
  const std::string without_nul = text::remove_nul(frame);
  std::string raw(text::trim(without_nul));
  if (raw.empty()) return no_weight(std::move(raw), "Sin respuesta de la báscula.");

  const std::string u = text::to_upper(raw);
  const std::string_view uv = u;
  const bool stable = !(uv.starts_with("US") || uv.find("UNSTABLE") != std::string_view::npos ||
                        uv.find("MOV") != std::string_view::npos);

  const std::optional<Token> token = first_number_token(uv);
  if (!token) return no_weight(std::move(raw), "Trama de báscula sin valor numérico.");
  if (!token->has_digit) return no_weight(std::move(raw), "Trama de báscula sin dígitos válidos.");

  const std::string number =
      normalize_weight_number(uv.substr(token->begin, token->end - token->begin));
  std::optional<double> value = parse_decimal(number);
  if (!value || *value < 0.0)
    return no_weight(std::move(raw), "Valor numérico inválido de báscula.");

  const std::string_view rest = text::trim(uv.substr(token->end));
  std::string unit = "kg";
  if (rest.starts_with("KG")) {
    unit = "kg";
  } else if (rest.starts_with("G")) {
    unit = "g";
    *value /= kGramsPerKilogram;
  } else if (rest.starts_with("LB")) {
    unit = "lb";
    *value *= kKilogramsPerPound;
  }

  // std::round rounds halves away from zero; "+ 0.0" turns a "-0" reading into a plain zero.
  const double weight_kg = std::round(*value * 1000.0) / 1000.0 + 0.0;
  // A value near the largest double overflows when scaled to grams; it is no weight.
  if (!std::isfinite(weight_kg))
    return no_weight(std::move(raw), "Valor numérico inválido de báscula.");

  ScaleReading r;
  r.ok = true;
  r.weight_kg = weight_kg;
  r.unit = std::move(unit);
  r.stable = stable;
  r.raw = std::move(raw);
  return r;
}

}  // namespace brelvik::services
