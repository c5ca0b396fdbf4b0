// The parts of the net facility that need no system call: numeric addresses, the split of an
// address text into host and port, and handing a connection's socket over on a move.
#include <charconv>

#include "platform/net.h"

namespace brelvik::platform {
namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whole text as an unsigned decimal of type T: digits only, no sign.
template <class T>
std::optional<T> parse_decimal(std::string_view s) {
  if (s.empty()) return std::nullopt;
  for (char c : s) {
    if (!is_digit(c)) return std::nullopt;
  }
  T value{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Four decimal parts 0..255 without leading zeros.
std::optional<std::array<std::uint8_t, 4>> parse_ipv4(std::string_view s) {
  std::array<std::uint8_t, 4> out{};
  for (int i = 0; i < 4; ++i) {
    std::size_t end = s.find('.');
    if ((i < 3) != (end != std::string_view::npos)) return std::nullopt;
    std::string_view part = s.substr(0, end);
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return std::nullopt;
    auto value = parse_decimal<unsigned>(part);
    if (!value || *value > 255) return std::nullopt;
    out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(*value);
    s = end == std::string_view::npos ? std::string_view{} : s.substr(end + 1);
  }
  return out;
}

// Groups of 1..4 hex digits separated by ':', at most one "::" standing for one or more zero
// groups, and an optional dotted IPv4 address as the last 32 bits.
std::optional<std::array<std::uint8_t, 16>> parse_ipv6(std::string_view s) {
  std::array<std::uint16_t, 8> head{};
  std::array<std::uint16_t, 8> tail{};
  std::size_t head_n = 0;
  std::size_t tail_n = 0;
  bool compressed = false;

  // Reads groups into dst until the text ends or "::" begins; returns false on bad syntax.
  auto read_groups = [&](std::array<std::uint16_t, 8>& dst, std::size_t& n, std::size_t limit,
                         bool stop_at_double_colon) -> bool {
    while (!s.empty()) {
      if (stop_at_double_colon && s.starts_with("::")) return true;
      std::size_t end = s.find(':');
      std::string_view group = s.substr(0, end);
      if (group.find('.') != std::string_view::npos) {
        // Embedded IPv4: the last element, taking two groups.
        if (end != std::string_view::npos || n + 2 > limit) return false;
        auto v4 = parse_ipv4(group);
        if (!v4) return false;
        dst[n++] = static_cast<std::uint16_t>(((*v4)[0] << 8) | (*v4)[1]);
        dst[n++] = static_cast<std::uint16_t>(((*v4)[2] << 8) | (*v4)[3]);
        s = {};
        return true;
      }
      if (group.empty() || group.size() > 4 || n + 1 > limit) return false;
      unsigned value = 0;
      for (char c : group) {
        int h = hex_value(c);
        if (h < 0) return false;
        value = value * 16 + static_cast<unsigned>(h);
      }
      dst[n++] = static_cast<std::uint16_t>(value);
      if (end == std::string_view::npos) {
        s = {};
        return true;
      }
      s = s.substr(end);
      if (s.starts_with("::")) {
        if (!stop_at_double_colon) return false;
        return true;
      }
      s.remove_prefix(1);  // the single ':'
      if (s.empty()) return false;  // trailing ':'
    }
    return true;
  };

  if (!read_groups(head, head_n, 8, true)) return std::nullopt;
  if (s.starts_with("::")) {
    compressed = true;
    s.remove_prefix(2);
    if (head_n > 7) return std::nullopt;
    if (!read_groups(tail, tail_n, 7 - head_n, false)) return std::nullopt;
  }
  if (!s.empty()) return std::nullopt;
  if (!compressed && head_n != 8) return std::nullopt;

  std::array<std::uint16_t, 8> groups{};
  for (std::size_t i = 0; i < head_n; ++i) groups[i] = head[i];
  for (std::size_t i = 0; i < tail_n; ++i) groups[8 - tail_n + i] = tail[i];
  std::array<std::uint8_t, 16> out{};
  for (std::size_t i = 0; i < 8; ++i) {
    out[2 * i] = static_cast<std::uint8_t>(groups[i] >> 8);
    out[2 * i + 1] = static_cast<std::uint8_t>(groups[i] & 0xFF);
  }
  return out;
}

void append_hex(std::string& out, unsigned value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char buf[4];
  int n = 0;
  do {
    buf[n++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (n > 0) out += buf[--n];
}

PlatformError fixed_error(const char* text) { return {0, text}; }

}  // namespace

SocketAddress SocketAddress::v4(std::array<std::uint8_t, 4> octets, std::uint16_t port) {
  SocketAddress a;
  a.family = Family::v4;
  for (std::size_t i = 0; i < 4; ++i) a.ip[i] = octets[i];
  a.port = port;
  return a;
}

SocketAddress SocketAddress::v6(const std::array<std::uint8_t, 16>& bytes, std::uint16_t port,
                                std::uint32_t scope_id) {
  SocketAddress a;
  a.family = Family::v6;
  a.ip = bytes;
  a.port = port;
  a.scope_id = scope_id;
  return a;
}

std::string SocketAddress::to_string() const {
  std::string out;
  if (family == Family::v4) {
    for (std::size_t i = 0; i < 4; ++i) {
      if (i > 0) out += '.';
      out += std::to_string(ip[i]);
    }
  } else {
    out += '[';
    std::array<unsigned, 8> g{};
    for (std::size_t i = 0; i < 8; ++i) g[i] = (unsigned{ip[2 * i]} << 8) | ip[2 * i + 1];
    // The longest run of two or more zero groups, the first of equal runs, becomes "::".
    std::size_t best = 8, best_len = 0;
    for (std::size_t i = 0; i < 8;) {
      if (g[i] != 0) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < 8 && g[j] == 0) ++j;
      if (j - i > best_len && j - i >= 2) {
        best = i;
        best_len = j - i;
      }
      i = j;
    }
    for (std::size_t i = 0; i < 8; ++i) {
      if (i == best) {
        out += "::";
        i += best_len - 1;
        continue;
      }
      if (i > 0 && i != best + best_len) out += ':';
      append_hex(out, g[i]);
    }
    if (scope_id != 0) out += "%" + std::to_string(scope_id);
    out += ']';
  }
  out += ':';
  out += std::to_string(port);
  return out;
}

std::optional<SocketAddress> parse_socket_address(std::string_view text) {
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto port = parse_decimal<std::uint16_t>(text.substr(colon + 1));
  if (!port) return std::nullopt;
  std::string_view host = text.substr(0, colon);
  if (host.starts_with('[')) {
    if (!host.ends_with(']')) return std::nullopt;
    host = host.substr(1, host.size() - 2);
    std::uint32_t scope = 0;
    if (std::size_t pct = host.find('%'); pct != std::string_view::npos) {
      auto parsed = parse_decimal<std::uint32_t>(host.substr(pct + 1));
      if (!parsed) return std::nullopt;
      scope = *parsed;
      host = host.substr(0, pct);
    }
    auto v6 = parse_ipv6(host);
    if (!v6) return std::nullopt;
    return SocketAddress::v6(*v6, *port, scope);
  }
  auto v4 = parse_ipv4(host);
  if (!v4) return std::nullopt;
  return SocketAddress::v4(*v4, *port);
}

std::expected<std::vector<SocketAddress>, PlatformError> resolve_address_text(std::string_view text,
                                                                              Resolver& resolver) {
  if (auto numeric = parse_socket_address(text)) return std::vector<SocketAddress>{*numeric};
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::unexpected(fixed_error("invalid socket address"));
  auto port = parse_decimal<std::uint16_t>(text.substr(colon + 1));
  if (!port) return std::unexpected(fixed_error("invalid port value"));
  std::string_view host = text.substr(0, colon);
  if (host.find('\0') != std::string_view::npos) {
    return std::unexpected(fixed_error("file name contained an unexpected NUL byte"));
  }
  return resolver.lookup(std::string(host), *port);
}

TcpConnection::TcpConnection(TcpConnection&& other) noexcept : handle_(other.handle_) {
  other.handle_ = kNoHandle;
}

TcpConnection& TcpConnection::operator=(TcpConnection&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    other.handle_ = kNoHandle;
  }
  return *this;
}

TcpConnection::~TcpConnection() { close(); }

}  // namespace brelvik::platform
