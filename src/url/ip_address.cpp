/*
 * Tries strict dotted-decimal text first, then hands text with a colon to parse_ipv6.
 */
#include "url/ip_address.h"

namespace brelvik::url {
namespace {

std::optional<std::uint32_t> parse_dotted_decimal(std::string_view s) {
  std::uint32_t address = 0;
  int parts = 0;
  std::size_t i = 0;
  while (parts < 4) {
    if (parts > 0) {
      if (i >= s.size() || s[i] != '.') return std::nullopt;
      ++i;
    }
    const std::size_t start = i;
    unsigned value = 0;
    // Three digits at most keep value small. A fourth digit stays unread and fails the next dot
    // test or the final end test.
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 3) {
      value = value * 10 + static_cast<unsigned>(s[i] - '0');
      ++i;
    }
    const std::size_t length = i - start;
    if (length == 0 || value > 255 || (length > 1 && s[start] == '0')) return std::nullopt;
    address = (address << 8) | value;
    ++parts;
  }
  if (i != s.size()) return std::nullopt;
  return address;
}

}  // namespace

std::optional<IpAddress> parse_ip_address(std::string_view text) {
  IpAddress ip;
  if (auto v4 = parse_dotted_decimal(text)) {
    ip.family = IpAddress::Family::v4;
    ip.v4 = *v4;
    return ip;
  }
  // Both "::" and eight separate pieces need a colon, so other text can stop here.
  if (text.find(':') == std::string_view::npos) return std::nullopt;
  if (auto v6 = parse_ipv6(text)) {
    ip.family = IpAddress::Family::v6;
    ip.v6 = *v6;
    return ip;
  }
  return std::nullopt;
}

}  // namespace brelvik::url
