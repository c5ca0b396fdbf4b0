#include "services/server_policy.h"

#include "text/unicode.h"
#include "url/ip_address.h"
#include "url/url.h"

namespace brelvik::services {
namespace {

bool is_private_or_loopback_ipv4(const url::IpAddress& ip) {
  const int a = ip.v4_octet(0), b = ip.v4_octet(1);
  return a == 10 || a == 127 || (a == 192 && b == 168) || (a == 172 && b >= 16 && b <= 31);
}

// Plain http is only for names that cannot leave this computer or the shop's private network.
bool plain_http_allowed(std::string_view host) {
  std::string h(trim_host_brackets(host));
  for (char& c : h) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  if (h == "localhost") return true;
  const auto ip = url::parse_ip_address(h);
  if (!ip) return false;
  if (ip->family == url::IpAddress::Family::v4) return is_private_or_loopback_ipv4(*ip);
  return ip->v6 == url::Ipv6Address{0, 0, 0, 0, 0, 0, 0, 1};
}

}  // namespace

std::string_view trim_host_brackets(std::string_view s) {
  const auto first = s.find_first_not_of("[]");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of("[]");
  return s.substr(first, last - first + 1);
}

std::expected<ServerTarget, std::string> validate_server_url(std::string_view address) {
  const std::string_view trimmed = text::trim(address);
  if (trimmed.empty()) return std::unexpected("La URL del servidor no puede estar vacía.");
  const auto parsed = url::parse_url(trimmed);
  if (!parsed) return std::unexpected("URL del servidor inválida: '" + std::string(trimmed) + "'");
  if (!parsed->host || parsed->host->text.empty()) {
    return std::unexpected("La URL '" + std::string(trimmed) + "' no incluye un host válido.");
  }
  const std::string& host = parsed->host->text;
  if (parsed->scheme == "https") return ServerTarget{host, parsed->port.value_or(443)};
  if (parsed->scheme == "http") {
    if (!plain_http_allowed(host)) {
      return std::unexpected(
          "Por seguridad, HTTP sin cifrar solo está permitido para localhost o red LAN privada "
          "(no '" + host + "'). Usa HTTPS.");
    }
    return ServerTarget{host, parsed->port.value_or(80)};
  }
  return std::unexpected("Protocolo no permitido ('" + parsed->scheme +
                         "://'). Solo se permite https:// o http:// en LAN local.");
}

}  // namespace brelvik::services
