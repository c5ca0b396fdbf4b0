#include "json/json_parser.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "text/unicode.h"

namespace brelvik::json {
namespace {

using nlohmann::json;

constexpr char kHex[] = "0123456789abcdef";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Bytes a string can hold as they are: printable ASCII other than quote and backslash.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 0x80; ++c) t[c] = c != '"' && c != '\\';
  return t;
}();

// True when one of the eight bytes in w needs attention in a string: a quote, a backslash, a
// control character or a non-ASCII byte.
constexpr bool needs_attention(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  const auto has_zero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
  const std::uint64_t control = (w - ones * 0x20) & ~w & highs;
  return ((w & highs) | control | has_zero(w ^ (ones * '"')) | has_zero(w ^ (ones * '\\'))) != 0;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Parser {
 public:
  Parser(std::string_view text, std::size_t max_depth) : s_(text), max_depth_(max_depth) {}

  std::expected<json, JsonParseError> run() {
    json root;
    if (!parse_document(root)) return std::unexpected(std::move(error_));
    return root;
  }

 private:
  // One open container: where its members go and, for an object, the key being read.
  struct Frame {
    json* value;
    bool is_object;
  };

  bool fail(std::size_t at, std::string what, bool too_deep = false) {
    error_.line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < at && i < s_.size(); ++i) {
      if (s_[i] == '\n') {
        ++error_.line;
        line_start = i + 1;
      }
    }
    error_.column = at - line_start + 1;
    error_.what = std::move(what);
    error_.too_deep = too_deep;
    return false;
  }

  std::string found_here() const {
    if (pos_ >= s_.size()) return "unexpected end of input";
    const auto c = static_cast<unsigned char>(s_[pos_]);
    std::string out = "unexpected character ";
    if (c >= 0x20 && c < 0x7F) {
      out += '\'';
      out += static_cast<char>(c);
      out += '\'';
    } else {
      out += "0x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
    return out;
  }

  void skip_ws() {
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
      ++pos_;
    }
  }

  bool literal(std::string_view word, json&& value, json& out) {
    if (s_.substr(pos_, word.size()) != word) return fail(pos_, found_here());
    pos_ += word.size();
    out = std::move(value);
    return true;
  }

  // Reads one scalar or opens a container; `out` is the slot for it.
  bool parse_value(json& out, std::vector<Frame>& stack) {
    if (pos_ >= s_.size()) return fail(pos_, found_here());
    switch (s_[pos_]) {
      case '{':
      case '[': {
        if (stack.size() >= max_depth_) {
          return fail(pos_, "nested deeper than " + std::to_string(max_depth_) + " levels", true);
        }
        const bool is_object = s_[pos_] == '{';
        out = is_object ? json::object() : json::array();
        stack.push_back({&out, is_object});
        ++pos_;
        return true;
      }
      case '"': {
        std::string str;
        if (!parse_string(str)) return false;
        out = std::move(str);
        return true;
      }
      case 't':
        return literal("true", json(true), out);
      case 'f':
        return literal("false", json(false), out);
      case 'n':
        return literal("null", json(nullptr), out);
      default:
        if (s_[pos_] == '-' || is_digit(s_[pos_])) return parse_number(out);
        return fail(pos_, found_here());
    }
  }

  bool parse_document(json& root) {
    std::vector<Frame> stack;
    skip_ws();
    if (!parse_value(root, stack)) return false;
    // Each round either closes the top container or reads one member of it.
    bool first = true;
    while (!stack.empty()) {
      skip_ws();
      Frame& top = stack.back();
      const char close = top.is_object ? '}' : ']';
      if (pos_ < s_.size() && s_[pos_] == close && first) {
        ++pos_;
        stack.pop_back();
        first = false;
        continue;
      }
      if (!first) {
        if (pos_ < s_.size() && s_[pos_] == close) {
          ++pos_;
          stack.pop_back();
          continue;
        }
        if (pos_ >= s_.size() || s_[pos_] != ',') return fail(pos_, found_here());
        ++pos_;
        skip_ws();
      }
      json* slot;
      if (top.is_object) {
        if (pos_ >= s_.size() || s_[pos_] != '"') return fail(pos_, found_here());
        std::string key;
        if (!parse_string(key)) return false;
        skip_ws();
        if (pos_ >= s_.size() || s_[pos_] != ':') return fail(pos_, found_here());
        ++pos_;
        skip_ws();
        // A repeated key keeps its last value.
        auto& members = top.value->get_ref<json::object_t&>();
        slot = &members.insert_or_assign(std::move(key), json()).first->second;
      } else {
        auto& elements = top.value->get_ref<json::array_t&>();
        slot = &elements.emplace_back();
      }
      const std::size_t depth = stack.size();
      if (!parse_value(*slot, stack)) return false;
      // A container just opened starts with its first member; otherwise the next needs a comma.
      first = stack.size() > depth;
    }
    skip_ws();
    if (pos_ != s_.size()) return fail(pos_, "unexpected text after the value");
    return true;
  }

  bool read_hex4(std::size_t at, unsigned& out) {
    if (at + 4 > s_.size()) return false;
    out = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const int h = hex_value(s_[at + i]);
      if (h < 0) return false;
      out = out * 16 + static_cast<unsigned>(h);
    }
    return true;
  }

  bool parse_string(std::string& out) {
    ++pos_;  // opening quote
    // The next quote bounds the length unless escapes follow; one allocation for most strings.
    if (const void* q = std::memchr(s_.data() + pos_, '"', s_.size() - pos_)) {
      out.reserve(static_cast<std::size_t>(static_cast<const char*>(q) - (s_.data() + pos_)));
    }
    for (;;) {
      // Copy the longest run of plain ASCII at once.
      const std::size_t run = pos_;
      while (pos_ + 8 <= s_.size()) {
        std::uint64_t w;
        std::memcpy(&w, s_.data() + pos_, 8);
        if (needs_attention(w)) break;
        pos_ += 8;
      }
      while (pos_ < s_.size() && kPlain[static_cast<unsigned char>(s_[pos_])]) ++pos_;
      out.append(s_.data() + run, pos_ - run);
      if (pos_ >= s_.size()) return fail(pos_, "unterminated string");
      const auto c = static_cast<unsigned char>(s_[pos_]);
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c < 0x20) return fail(pos_, "unescaped control character in a string");
      if (c >= 0x80) {
        const text::Decoded d = text::decode_one(s_, pos_);
        if (!d.valid) return fail(pos_, "invalid UTF-8 in a string");
        out.append(s_.data() + pos_, d.length);
        pos_ += d.length;
        continue;
      }
      if (!parse_escape(out)) return false;
    }
  }

  bool parse_escape(std::string& out) {
    const std::size_t start = pos_;
    if (pos_ + 1 >= s_.size()) return fail(pos_, "unterminated string");
    const char e = s_[pos_ + 1];
    pos_ += 2;
    switch (e) {
      case '"':
        out += '"';
        return true;
      case '\\':
        out += '\\';
        return true;
      case '/':
        out += '/';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return fail(start, "invalid escape in a string");
    }
    unsigned unit = 0;
    if (!read_hex4(pos_, unit)) return fail(start, "invalid \\u escape in a string");
    pos_ += 4;
    char32_t cp = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return fail(start, unpaired(unit));
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      unsigned low = 0;
      if (pos_ + 1 < s_.size() && s_[pos_] == '\\' && s_[pos_ + 1] == 'u' &&
          read_hex4(pos_ + 2, low) && low >= 0xDC00 && low <= 0xDFFF) {
        pos_ += 6;
        cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      } else {
        return fail(start, unpaired(unit));
      }
    }
    text::append_utf8(out, cp);
    return true;
  }

  static std::string unpaired(unsigned unit) {
    std::string out = "unpaired surrogate escape \\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
    return out;
  }

  bool parse_number(json& out) {
    const std::size_t start = pos_;
    const bool negative = s_[pos_] == '-';
    if (negative) ++pos_;
    if (pos_ >= s_.size() || !is_digit(s_[pos_])) return fail(pos_, found_here());
    if (s_[pos_] == '0') {
      ++pos_;
    } else {
      while (pos_ < s_.size() && is_digit(s_[pos_])) ++pos_;
    }
    const std::size_t int_end = pos_;
    bool integral = true;
    if (pos_ < s_.size() && s_[pos_] == '.') {
      integral = false;
      ++pos_;
      if (pos_ >= s_.size() || !is_digit(s_[pos_])) return fail(pos_, found_here());
      while (pos_ < s_.size() && is_digit(s_[pos_])) ++pos_;
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      integral = false;
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
      if (pos_ >= s_.size() || !is_digit(s_[pos_])) return fail(pos_, found_here());
      while (pos_ < s_.size() && is_digit(s_[pos_])) ++pos_;
    }
    if (integral) {
      const char* first = s_.data() + start + (negative ? 1 : 0);
      const char* last = s_.data() + int_end;
      std::uint64_t magnitude = 0;
      auto [ptr, ec] = std::from_chars(first, last, magnitude);
      if (ec == std::errc() && ptr == last) {
        if (!negative) {
          out = json(magnitude);
          return true;
        }
        if (magnitude <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
          out = json(static_cast<std::int64_t>(0 - magnitude));
          return true;
        }
      }
      // Too large for a 64-bit integer: still an integer, named by its text.
      out = oversized_integer(s_.substr(start, int_end - start));
      return true;
    }
    return parse_double(start, out);
  }

  bool parse_double(std::size_t start, json& out) {
    const char* first = s_.data() + start;
    const char* last = s_.data() + pos_;
    double value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec == std::errc::result_out_of_range) {
      // Past the largest double it is an infinity, which the readers name as a floating-point
      // value; below the smallest, zero.
      const bool negative = *first == '-';
      if (decimal_exponent(first, last) > 0) {
        value = negative ? -std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::infinity();
      } else {
        value = negative ? -0.0 : 0.0;
      }
    } else if (ec != std::errc() || ptr != last) {
      return fail(start, "invalid number");
    }
    out = json(value);
    return true;
  }

  // For a number of magnitude m written in [first, last): the e such that 10^(e-1) <= m < 10^e.
  static long long decimal_exponent(const char* first, const char* last) {
    const char* p = first;
    if (*p == '-') ++p;
    long long int_digits = 0;
    long long leading_fraction_zeros = 0;
    bool nonzero_seen = false;
    for (; p < last && is_digit(*p); ++p) {
      if (*p != '0') nonzero_seen = true;
      if (nonzero_seen) ++int_digits;
    }
    if (p < last && *p == '.') {
      for (++p; p < last && is_digit(*p); ++p) {
        if (nonzero_seen) continue;
        if (*p == '0') {
          ++leading_fraction_zeros;
        } else {
          nonzero_seen = true;
        }
      }
    }
    long long exponent = 0;
    if (p < last && (*p == 'e' || *p == 'E')) {
      ++p;
      const bool neg = *p == '-';
      if (*p == '-' || *p == '+') ++p;
      for (; p < last; ++p) {
        // Anything this large is out of range either way.
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (*p - '0');
      }
      if (neg) exponent = -exponent;
    }
    return (int_digits > 0 ? int_digits : -leading_fraction_zeros) + exponent;
  }

  std::string_view s_;
  std::size_t max_depth_;
  std::size_t pos_ = 0;
  JsonParseError error_;
};

}  // namespace

nlohmann::json oversized_integer(std::string_view text) {
  return nlohmann::json::binary(std::vector<std::uint8_t>(text.begin(), text.end()),
                                kOversizedIntegerSubtype);
}

std::optional<std::string_view> oversized_integer_text(const nlohmann::json& value) {
  if (!value.is_binary()) return std::nullopt;
  const auto& bytes = value.get_binary();
  if (!bytes.has_subtype() || bytes.subtype() != kOversizedIntegerSubtype) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void oversized_integers_to_doubles(nlohmann::json& value) {
  if (const auto text = oversized_integer_text(value)) {
    double d = 0;
    const auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), d);
    if (ec == std::errc::result_out_of_range) {
      d = text->starts_with('-') ? -std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::infinity();
    }
    value = d;
    return;
  }
  if (value.is_structured()) {
    for (auto& member : value) oversized_integers_to_doubles(member);
  }
}

std::expected<nlohmann::json, JsonParseError> parse_json_text(std::string_view text,
                                                              std::size_t max_depth) {
  return Parser(text, max_depth).run();
}

}  // namespace brelvik::json
