#include "services/tcp_transport.h"

#include "text/unicode.h"

namespace brelvik::services {

std::expected<void, std::string> send_tcp(std::string_view host, std::uint16_t port,
                                          std::span<const std::uint8_t> bytes,
                                          platform::Resolver& resolver) {
  const std::string address = std::string(text::trim(host)) + ":" + std::to_string(port);

  auto addresses = platform::resolve_address_text(address, resolver);
  if (!addresses) {
    return std::unexpected("Dirección de impresora inválida (" + address +
                           "): " + addresses.error().message);
  }
  if (addresses->empty()) return std::unexpected("No se pudo resolver " + address);

  // Only the first address: a printer has one, and trying more would stretch the wait.
  auto conn = platform::TcpConnection::connect(addresses->front(), kTcpConnectTimeout);
  if (!conn) {
    return std::unexpected("No se pudo conectar a impresora TCP " + address + ": " +
                           conn.error().message);
  }
  // Without the time-out a stalled printer would only block longer; the job still goes on.
  (void)conn->set_send_timeout(kTcpSendTimeout);
  if (auto sent = conn->send_all(bytes); !sent) {
    return std::unexpected("Error enviando bytes ESC/POS a " + address + ": " +
                           sent.error().message);
  }
  // The call ends now; the socket lingers in the background until the printer has taken every
  // byte, since a plain close over its status bytes would reset the connection and cut the job.
  conn->close_when_peer_done();
  return {};
}

}  // namespace brelvik::services
