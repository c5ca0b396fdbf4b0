#pragma once
// The names of the installed and connected printers, for the page to offer as printerName.
#include <expected>
#include <string>
#include <vector>

#include "platform/spooler.h"

namespace brelvik::services {

// Trimmed, non-empty, without duplicates, sorted by their UTF-8 bytes.
std::expected<std::vector<std::string>, std::string> list_system_printers(
    platform::Spooler& spooler = platform::system_spooler());

}  // namespace brelvik::services
