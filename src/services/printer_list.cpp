#include "services/printer_list.h"

#include <set>

#include "text/unicode.h"
#include "text/utf16.h"

namespace brelvik::services {

std::expected<std::vector<std::string>, std::string> list_system_printers(platform::Spooler& spooler) {
  namespace err = platform::spooler_error;
  constexpr std::uint32_t flags = platform::kPrinterEnumLocal | platform::kPrinterEnumConnections;
  constexpr std::size_t record = sizeof(platform::PrinterInfo4);

  std::uint32_t needed = 0;
  std::uint32_t returned = 0;
  if (!spooler.enum_printers(flags, nullptr, 0, &needed, &returned)) {
    std::uint32_t code = spooler.last_error();
    if (code != err::kInsufficientBuffer) {
      if (needed != 0) {
        return std::unexpected("No se pudo consultar el tamaño de lista de impresoras Windows (Win32 error " +
                               std::to_string(code) + ").");
      }
      return std::vector<std::string>{};
    }
  }
  if (needed == 0) return std::vector<std::string>{};

  std::vector<platform::PrinterInfo4> records((needed + record - 1) / record);
  const auto bytes = static_cast<std::uint32_t>(records.size() * record);
  returned = 0;
  if (!spooler.enum_printers(flags, records.data(), bytes, &needed, &returned)) {
    return std::unexpected("No se pudieron enumerar las impresoras de Windows (Win32 error " +
                           std::to_string(spooler.last_error()) + ").");
  }

  std::set<std::string> names;  // std::string orders by bytes, as the page expects
  const std::size_t count = std::min<std::size_t>(returned, records.size());
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t* p = records[i].printer_name;
    if (p == nullptr || *p == u'\0') continue;
    std::string name(text::trim(text::from_utf16_lossy(std::u16string_view(p))));
    if (!name.empty()) names.insert(std::move(name));
  }
  return std::vector<std::string>(names.begin(), names.end());
}

}  // namespace brelvik::services
