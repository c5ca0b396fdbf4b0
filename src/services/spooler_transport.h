#pragma once
// A byte sequence as one RAW print job, "Brelvik Print Ticket", on a named or the default printer.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/spooler.h"

namespace brelvik::services {

inline constexpr char16_t kTicketDocumentName[] = u"Brelvik Print Ticket";

// A name that is absent, empty or white space selects the default printer. Gives the name of
// the printer used (trimmed), or the Spanish message of the failing spooler call.
std::expected<std::string, std::string> send_raw_to_spooler(
    const std::optional<std::string>& printer_name, std::span<const std::uint8_t> bytes,
    platform::Spooler& spooler = platform::system_spooler());

}  // namespace brelvik::services
