/*
 * Turns host text into a Host whose kind, numeric value and serialised text agree. parse_host
 * handles brackets first, then sends opaque-rule input to percent-encoding and special-rule input
 * through percent-decoding, ASCII mapping and the forbidden-byte check. The numeric test runs on
 * the mapped name, so an IPv4 address spelled with escapes is still recognised. Address text is
 * rebuilt from the parsed number, which gives different spellings of one address the same text.
 * Failure at any stage gives nothing.
 */
#include "url/host.h"

#include <algorithm>

#include "platform/idna.h"
#include "text/punycode.h"
#include "text/unicode.h"
#include "url/percent_encoding.h"

namespace brelvik::url {
namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_hex(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Needs a character that passed is_ascii_hex. Setting bit 0x20 folds upper case to lower, so 'B'
// and 'b' both give 11.
int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  return (c | 0x20) - 'a' + 10;
}

bool is_forbidden_host_byte(unsigned char c) {
  switch (c) {
    // clang-format off
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
    case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      // clang-format on
      return true;
    default:
      return false;
  }
}

// Adds the remaining control bytes, DEL and '%'. A '%' that survives percent-decoding therefore
// rejects a domain, while an opaque host may keep it.
bool is_forbidden_domain_byte(unsigned char c) {
  return is_forbidden_host_byte(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// Splits on '.' into at most max_parts parts; gives 0 when there are more.
std::size_t split_dots(std::string_view s, std::string_view* parts, std::size_t max_parts) {
  std::size_t n = 0;
  std::size_t start = 0;
  for (;;) {
    if (n == max_parts) return 0;
    const std::size_t dot = s.find('.', start);
    if (dot == std::string_view::npos) {
      parts[n++] = s.substr(start);
      return n;
    }
    parts[n++] = s.substr(start, dot - start);
    start = dot + 1;
  }
}

// One part of a lenient IPv4 address. Values above 2^32 are clamped: they fail either way.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  // The prefix picks the radix: "0x10" is 16, "010" is 8 and "10" is 10. A bare "0x" has no digits
  // left and counts as 0, and "08" fails because 8 is not an octal digit.
  int radix = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    radix = 16;
  } else if (s.size() >= 2 && s[0] == '0') {
    s.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : s) {
    int digit;
    if (radix == 16) {
      if (!is_ascii_hex(c)) return std::nullopt;
      digit = hex_value(c);
    } else {
      if (!is_ascii_digit(c) || c - '0' >= radix) return std::nullopt;
      digit = c - '0';
    }
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    // Clamping on each step keeps the 64-bit product from overflowing however long the digit
    // string is. The clamped value stays above the limit after further digits, so it is clamped
    // again.
    if (value > 0xFFFFFFFFull) value = 0x100000000ull;
  }
  return value;
}

std::optional<Host> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_byte(static_cast<unsigned char>(c))) return std::nullopt;
  }
  Host host;
  host.kind = input.empty() ? HostKind::empty : HostKind::opaque;
  // '%' is not in this set, so escapes already in the input are not encoded twice.
  percent_encode_append(host.text, input, EncodeSet::c0_control);
  return host;
}

// True when a label begins with "xn--" in any case: such a label is Punycode and must decode
// to a valid international label, so it cannot take the all-ASCII shortcut.
bool has_ace_label(std::string_view domain) {
  for (std::size_t start = 0; start < domain.size();) {
    // Without another dot, find gives npos and min turns it into the end of the text; start then
    // passes the end and the loop stops.
    const std::size_t dot = std::min(domain.find('.', start), domain.size());
    const std::string_view label = domain.substr(start, dot - start);
    if (text::is_ace_label(label)) return true;
    start = dot + 1;
  }
  return false;
}

// Domain to ASCII without the strict checks. All-ASCII names without Punycode labels are only
// lower-cased; every other name goes through the platform's IDNA mapping.
std::optional<std::string> domain_to_ascii(std::string_view domain) {
  bool ascii = true;
  for (char c : domain) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  std::string result;
  if (ascii && !has_ace_label(domain)) {
    result.assign(domain);
    for (char& c : result) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
  } else {
    auto mapped = platform::domain_to_ascii(domain);
    if (!mapped) return std::nullopt;
    result = std::move(*mapped);
  }
  if (result.empty()) return std::nullopt;
  // Checked on the result rather than the input, so that characters produced by the mapping are
  // covered too.
  for (char c : result) {
    if (is_forbidden_domain_byte(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return result;
}

}  // namespace

std::optional<std::uint32_t> parse_ipv4_host(std::string_view input) {
  // Five slots: a trailing empty part after four numbers is still allowed.
  std::string_view parts[5];
  std::size_t count = split_dots(input, parts, 5);
  if (count == 0) return std::nullopt;
  // Drops the empty part after a trailing dot. A single empty part is kept, so that empty input
  // fails in parse_ipv4_number.
  if (parts[count - 1].empty() && count > 1) --count;
  if (count > 4) return std::nullopt;
  std::uint64_t numbers[4];
  for (std::size_t i = 0; i < count; ++i) {
    auto n = parse_ipv4_number(parts[i]);
    if (!n) return std::nullopt;
    numbers[i] = *n;
  }
  const std::size_t last = count - 1;
  for (std::size_t i = 0; i < last; ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last number fills all the bytes the earlier ones leave: one part may use 32 bits, four
  // parts leave it 8. For "127.1" the limit is 2^24, and the sum is 1 + (127 << 24) = 0x7F000001.
  // The 64-bit constant is needed for the shift by 32.
  if (numbers[last] >= (1ull << (8 * (5 - count)))) return std::nullopt;
  std::uint64_t address = numbers[last];
  for (std::size_t i = 0; i < last; ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

// Fills pieces from left to right and notes in compress the index just after "::", which itself
// takes one piece. Pieces read after that point are moved to the end once the input is used up.
std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
  Ipv6Address address{};
  int piece = 0;
  int compress = -1;
  std::size_t p = 0;
  const std::size_t n = input.size();
  auto at = [&](std::size_t i) { return i < n ? input[i] : '\0'; };
  if (at(p) == ':') {
    // A leading colon is legal only as the first half of "::".
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    ++piece;
    compress = piece;
  }
  while (p < n) {
    if (piece == 8) return std::nullopt;
    if (input[p] == ':') {
      // A second "::" would make the number of zero pieces ambiguous.
      if (compress != -1) return std::nullopt;
      ++p;
      ++piece;
      compress = piece;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && p < n && is_ascii_hex(input[p])) {
      value = value * 16 + static_cast<unsigned>(hex_value(input[p]));
      ++p;
      ++length;
    }
    if (p < n && input[p] == '.') {
      if (length == 0) return std::nullopt;
      // The digits were read as hexadecimal, so go back and read them again as decimal. An
      // embedded IPv4 address fills two pieces, so it can start at piece 6 at the latest.
      p -= static_cast<std::size_t>(length);
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (p < n) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (input[p] == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (p >= n || !is_ascii_digit(input[p])) return std::nullopt;
        while (p < n && is_ascii_digit(input[p])) {
          const int number = input[p] - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            // A further digit after a leading zero is refused: "0" is fine, "01" is not.
            return std::nullopt;
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (p < n && input[p] == ':') {
      ++p;
      // A single colon must be followed by something; a closing "::" does not end here, since its
      // second colon is still unread.
      if (p >= n) return std::nullopt;
    } else if (p < n) {
      return std::nullopt;
    }
    address[piece] = static_cast<std::uint16_t>(value);
    ++piece;
  }
  if (compress != -1) {
    // For "1::2", compress is 2 and piece is 3, so one swap moves the 2 from index 2 to index 7
    // and leaves zeros between.
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int i = 3; i >= 0; --i) {
    out += std::to_string((address >> (8 * i)) & 0xFF);
    if (i != 0) out.push_back('.');
  }
  return out;
}

std::string serialize_ipv6(const Ipv6Address& address) {
  // The first longest run of at least two zero pieces.
  int best = -1, best_len = 1;
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    // Starting from length 1 leaves a lone zero piece uncompressed, and the strict comparison
    // keeps the first of equally long runs.
    if (j - i > best_len) {
      best = i;
      best_len = j - i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (i == best) {
      // The piece before the run has already written one colon, so only a run at the start needs
      // both: 1,0,0,0,0,0,0,2 becomes "1::2".
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    const unsigned v = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned d = (v >> shift) & 0xF;
      // Leading zeros are skipped, but the last digit is written even when it is zero.
      if (d != 0 || started || shift == 0) {
        out.push_back(kHex[d]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  return out;
}

bool ends_in_a_number(std::string_view domain) {
  // One trailing dot is ignored ("1.2.3.4." is IPv4); a lone dot has no number.
  if (domain.ends_with('.')) {
    if (domain.size() == 1) return false;
    domain.remove_suffix(1);
  }
  const std::size_t dot = domain.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
  if (last.empty()) return false;
  bool digits = true;
  for (char c : last) digits = digits && is_ascii_digit(c);
  if (digits) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<Host> parse_host(std::string_view input, HostRules rules) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    auto v6 = parse_ipv6(input.substr(1, input.size() - 2));
    if (!v6) return std::nullopt;
    Host host;
    host.kind = HostKind::ipv6;
    host.ipv6 = *v6;
    host.text = "[" + serialize_ipv6(*v6) + "]";
    return host;
  }
  if (rules == HostRules::opaque) return parse_opaque_host(input);
  if (input.empty()) return std::nullopt;
  // Must outlive domain, which views this string when the input has escapes.
  std::string decoded;
  std::string_view domain = input;
  if (input.find('%') != std::string_view::npos) {
    // Decoding comes before the forbidden-byte check, so "a%2Fb" is refused for its slash.
    decoded = text::decode_utf8_lossy(percent_decode(input));
    domain = decoded;
  }
  // Without '%' the input is already valid UTF-8 (the parser decoded it lossily).
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return std::nullopt;
  Host host;
  if (ends_in_a_number(*ascii)) {
    auto v4 = parse_ipv4_host(*ascii);
    // A numeric last label commits the host to IPv4; there is no falling back to a domain.
    if (!v4) return std::nullopt;
    host.kind = HostKind::ipv4;
    host.ipv4 = *v4;
    host.text = serialize_ipv4(*v4);
    return host;
  }
  host.kind = HostKind::domain;
  host.text = std::move(*ascii);
  return host;
}

}  // namespace brelvik::url
