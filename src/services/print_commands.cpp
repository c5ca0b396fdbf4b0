#include "services/print_commands.h"

#include "services/escpos_document.h"
#include "services/spooler_transport.h"
#include "services/tcp_transport.h"
#include "text/base64.h"
#include "text/unicode.h"

namespace brelvik::services {
namespace {

bool is_tcp_route(const std::string& mode) { return mode == "tcp"; }

// Sends one copy; gives what the detail names: "host:port" as the request holds it, or the
// printer name the spooler used.
std::expected<std::string, std::string> send_once(const PrintRoute& route,
                                                  std::span<const std::uint8_t> job,
                                                  PrintFacilities facilities) {
  if (const auto* tcp = std::get_if<TcpRoute>(&route)) {
    if (auto sent = send_tcp(tcp->host, tcp->port, job, facilities.resolver); !sent) {
      return std::unexpected(sent.error());
    }
    return tcp->host + ":" + std::to_string(tcp->port);
  }
  return send_raw_to_spooler(std::get<SpoolerRoute>(route).printer_name, job, facilities.spooler);
}

}  // namespace

PrintRoute choose_print_route(const std::string& mode, const std::optional<std::string>& printer_ip,
                              std::optional<std::uint16_t> printer_port,
                              const std::optional<std::string>& printer_name) {
  if (is_tcp_route(mode)) {
    return TcpRoute{printer_ip.value_or(kDefaultPrinterIp), printer_port.value_or(kDefaultPrinterPort)};
  }
  return SpoolerRoute{printer_name};
}

std::expected<PrintResult, std::string> print_escpos_silent(const PrintEscPosRequest& request,
                                                            PrintFacilities facilities) {
  std::vector<std::uint8_t> job;
  std::string_view raw = request.raw_base64 ? text::trim(*request.raw_base64) : std::string_view{};
  if (!raw.empty()) {
    auto decoded = text::decode_base64(raw);
    if (!decoded) return std::unexpected("Base64 ESC/POS inválido: " + decoded.error());
    job = std::move(*decoded);
  } else {
    job = build_escpos_document(request.text.value_or(std::string{}),
                                request.open_drawer.value_or(false));
  }

  const unsigned copies = std::max<unsigned>(request.copies.value_or(1), 1);
  const PrintRoute route =
      choose_print_route(request.mode, request.printer_ip, request.printer_port, request.printer_name);
  std::string target;
  // Copies go out one after the other; the first failure ends the job, earlier copies stay printed.
  for (unsigned copy = 0; copy < copies; ++copy) {
    auto sent = send_once(route, job, facilities);
    if (!sent) return std::unexpected(sent.error());
    target = std::move(*sent);
  }

  PrintResult result;
  result.ok = true;
  result.bytes_sent = static_cast<std::uint64_t>(copies) * job.size();
  result.mode = request.mode;
  result.detail = (is_tcp_route(request.mode) ? "Impreso por TCP " : "Impreso silenciosamente en ") + target;
  return result;
}

std::expected<PrintResult, std::string> open_cash_drawer(const CashDrawerRequest& request,
                                                         PrintFacilities facilities) {
  auto sent = send_once(
      choose_print_route(request.mode, request.printer_ip, request.printer_port, request.printer_name),
      kDrawerPulse, facilities);
  if (!sent) return std::unexpected(sent.error());
  PrintResult result;
  result.ok = true;
  result.bytes_sent = kDrawerPulse.size();
  result.mode = request.mode;
  result.detail = "Pulso RJ-11 enviado a " + *sent;
  return result;
}

}  // namespace brelvik::services
