#pragma once
// The bodies of print_escpos_silent and open_cash_drawer: build or decode the job, pick the
// route (raw TCP when mode is exactly "tcp", the spooler otherwise) and send it.
#include <expected>
#include <string>

#include "bridge/records.h"
#include "platform/net.h"
#include "platform/spooler.h"

namespace brelvik::services {

inline constexpr const char* kDefaultPrinterIp = "192.168.1.200";
inline constexpr std::uint16_t kDefaultPrinterPort = 9100;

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
