#include "services/print_commands.h"

#include "services/escpos_document.h"
#include "services/spooler_transport.h"
#include "services/tcp_transport.h"
#include "text/base64.h"
#include "text/unicode.h"

namespace brelvik::services {
namespace {

// The route is chosen by the exact bytes of mode: "TCP" or " tcp" go to the spooler.
bool is_tcp_route(const std::string& mode) { return mode == "tcp"; }

struct Sent {
  std::string target;  // "host:port" as the request holds it, or the spooler's printer name
};

std::expected<Sent, std::string> send_once(const std::string& mode,
                                           const std::optional<std::string>& printer_ip,
                                           const std::optional<std::uint16_t>& printer_port,
                                           const std::optional<std::string>& printer_name,
                                           std::span<const std::uint8_t> job,
                                           PrintFacilities facilities) {
  if (is_tcp_route(mode)) {
    const std::string host = printer_ip.value_or(kDefaultPrinterIp);
    const std::uint16_t port = printer_port.value_or(kDefaultPrinterPort);
    if (auto sent = send_tcp(host, port, job, facilities.resolver); !sent) {
      return std::unexpected(sent.error());
    }
    return Sent{host + ":" + std::to_string(port)};
  }
  auto used = send_raw_to_spooler(printer_name, job, facilities.spooler);
  if (!used) return std::unexpected(used.error());
  return Sent{std::move(*used)};
}

}  // namespace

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
  std::string target;
  // Copies go out one after the other; the first failure ends the job, earlier copies stay printed.
  for (unsigned copy = 0; copy < copies; ++copy) {
    auto sent = send_once(request.mode, request.printer_ip, request.printer_port,
                          request.printer_name, job, facilities);
    if (!sent) return std::unexpected(sent.error());
    target = std::move(sent->target);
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
  auto sent = send_once(request.mode, request.printer_ip, request.printer_port, request.printer_name,
                        kDrawerPulse, facilities);
  if (!sent) return std::unexpected(sent.error());
  PrintResult result;
  result.ok = true;
  result.bytes_sent = kDrawerPulse.size();
  result.mode = request.mode;
  result.detail = "Pulso RJ-11 enviado a " + sent->target;
  return result;
}

}  // namespace brelvik::services
