#pragma once
// Absolute web addresses, parsed and serialised as browsers do (no base address).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/host.h"

namespace brelvik::url {

struct Url {
  std::string scheme;  // lower case, without ':'
  std::string username;
  std::string password;
  std::optional<Host> host;  // absent for addresses such as "mailto:x" or "localhost:8080"
  std::optional<std::uint16_t> port;  // absent when not written or equal to the scheme's default
  // An address such as "mailto:x" has one opaque path text instead of segments.
  bool has_opaque_path = false;
  std::string opaque_path;
  std::vector<std::string> path;
  std::optional<std::string> query;     // without '?'
  std::optional<std::string> fragment;  // without '#'

  bool is_special() const;
  bool operator==(const Url&) const = default;

  // The serialised address.
  std::string href() const;
  // "scheme://host[:port]" for http, https, ws, wss and ftp (and blob: of those), else "null".
  std::string origin() const;
  // The parts as the browser's URL object names them.
  std::string protocol() const;  // "https:"
  std::string hostname() const;  // host text, "" when absent
  std::string host_and_port() const;  // hostname with ":port" when a port is set
  std::string port_text() const;  // "" when absent
  std::string pathname() const;
  std::string search() const;  // "?query", or "" when the query is absent or empty
  std::string hash() const;    // "#fragment", or "" when absent or empty
};

// Parses an absolute address. Leading and trailing C0 controls and spaces are removed, tabs and
// line ends inside are dropped; bytes that are not UTF-8 count as U+FFFD. Nothing on failure:
// a relative reference, a bad host or port, or a special address without a host.
std::optional<Url> parse_url(std::string_view input);

bool is_special_scheme(std::string_view scheme);
// 80 for http and ws, 443 for https and wss, 21 for ftp; nothing for other schemes.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace brelvik::url
