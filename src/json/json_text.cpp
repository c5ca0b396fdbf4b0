#include "json/json_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "text/unicode.h"

namespace brelvik::json {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// True for the bytes that can be copied as they are: printable ASCII other than '"' and '\'.
constexpr bool plain_ascii(unsigned char c) {
  return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

void append_escaped_control(std::string& out, unsigned char c) {
  switch (c) {
    case 0x08:
      out += "\\b";
      return;
    case 0x09:
      out += "\\t";
      return;
    case 0x0A:
      out += "\\n";
      return;
    case 0x0C:
      out += "\\f";
      return;
    case 0x0D:
      out += "\\r";
      return;
    default: {
      const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      out.append(esc, sizeof esc);
    }
  }
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // Copy the longest run that needs no attention in one go.
    std::size_t run = i;
    while (run < text.size() && plain_ascii(static_cast<unsigned char>(text[run]))) ++run;
    if (run > i) {
      out.append(text.data() + i, run - i);
      i = run;
      continue;
    }
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      append_escaped_control(out, c);
      ++i;
    } else {
      const text::Decoded d = text::decode_one(text, i);
      if (d.valid) {
        out.append(text.data() + i, d.length);
      } else {
        out += "\xEF\xBF\xBD";
      }
      i += d.length;
    }
  }
  out += '"';
}

std::string json_string(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

void append_json_optional_string(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    append_json_string(out, *text);
  } else {
    out += "null";
  }
}

void append_json_uint(std::string& out, std::uint64_t value) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

void append_json_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

void append_shortest_double(std::string& out, double value) {
  // Scientific form of the shortest round-trip digits: [-]d[.ddd]e(+|-)XX.
  char sci[40];
  auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
  const char* p = sci;
  const char* end = res.ptr;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  const char* e = static_cast<const char*>(std::memchr(p, 'e', static_cast<std::size_t>(end - p)));
  char digits[20];
  std::size_t n = 0;
  for (const char* q = p; q < e; ++q) {
    if (*q != '.') digits[n++] = *q;
  }
  int exponent = 0;
  std::from_chars(e[1] == '+' ? e + 2 : e + 1, end, exponent);

  if (value == 0.0) {
    out += "0.0";
    return;
  }
  if (exponent >= -5 && exponent < 16) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out.append(digits, n);
    } else if (static_cast<std::size_t>(exponent) + 1 >= n) {
      out.append(digits, n);
      out.append(static_cast<std::size_t>(exponent) + 1 - n, '0');
      out += ".0";
    } else {
      const auto int_len = static_cast<std::size_t>(exponent) + 1;
      out.append(digits, int_len);
      out += '.';
      out.append(digits + int_len, n - int_len);
    }
    return;
  }
  out += digits[0];
  if (n > 1) {
    out += '.';
    out.append(digits + 1, n - 1);
  }
  out += 'e';
  char buf[8];
  auto er = std::to_chars(buf, buf + sizeof buf, exponent);
  out.append(buf, er.ptr);
}

void append_json_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  append_shortest_double(out, value);
}

}  // namespace brelvik::json
