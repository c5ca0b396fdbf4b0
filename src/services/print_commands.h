#pragma once
// The bodies of print_escpos_silent and open_cash_drawer: build or decode the job, pick the
// route (raw TCP when mode is exactly "tcp", the spooler otherwise) and send it.
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "bridge/records.h"
#include "platform/net.h"
#include "platform/spooler.h"

namespace brelvik::services {

inline constexpr const char* kDefaultPrinterIp = "192.168.1.200";
inline constexpr std::uint16_t kDefaultPrinterPort = 9100;

// Where a job goes: raw TCP when mode is exactly "tcp" (byte for byte: "TCP" and " tcp" are
// not), the spooler otherwise.
struct TcpRoute {
  std::string host;  // as the request holds it (the transport trims), or the default
  std::uint16_t port = kDefaultPrinterPort;
};
struct SpoolerRoute {
  std::optional<std::string> printer_name;  // absent or blank: the default printer
};
using PrintRoute = std::variant<TcpRoute, SpoolerRoute>;

PrintRoute choose_print_route(const std::string& mode, const std::optional<std::string>& printer_ip,
                              std::optional<std::uint16_t> printer_port,
                              const std::optional<std::string>& printer_name);

// What the printing commands talk to; the shipped bodies use the system's.
struct PrintFacilities {
  platform::Spooler& spooler = platform::system_spooler();
  platform::Resolver& resolver = platform::system_resolver();
};

std::expected<PrintResult, std::string> print_escpos_silent(const PrintEscPosRequest& request,
                                                            PrintFacilities facilities = {});

std::expected<PrintResult, std::string> open_cash_drawer(const CashDrawerRequest& request,
                                                         PrintFacilities facilities = {});

}  // namespace brelvik::services
