#include "services/spooler_transport.h"

#include <algorithm>
#include <vector>

#include "text/unicode.h"
#include "text/utf16.h"

namespace brelvik::services {
namespace {

namespace err = platform::spooler_error;

std::string win32(std::uint32_t code) { return "(Win32 error " + std::to_string(code) + ")."; }

std::expected<std::string, std::string> default_printer(platform::Spooler& spooler) {
  std::uint32_t size = 0;
  if (spooler.get_default_printer(nullptr, &size)) {
    if (size == 0) return std::unexpected(std::string("No hay impresora predeterminada configurada en Windows."));
  } else {
    std::uint32_t code = spooler.last_error();
    if (code != err::kInsufficientBuffer || size == 0) {
      return std::unexpected("No hay impresora predeterminada configurada en Windows " + win32(code));
    }
  }
  std::vector<char16_t> buffer(size, u'\0');
  if (!spooler.get_default_printer(buffer.data(), &size)) {
    return std::unexpected("No se pudo obtener la impresora predeterminada de Windows " +
                           win32(spooler.last_error()));
  }
  auto end = std::find(buffer.begin(), buffer.end(), u'\0');
  std::string name = std::string(text::trim(
      text::from_utf16_lossy(std::u16string_view(buffer.data(), static_cast<std::size_t>(end - buffer.begin())))));
  if (name.empty()) return std::unexpected(std::string("La impresora predeterminada de Windows está vacía."));
  return name;
}

}  // namespace

std::expected<std::string, std::string> send_raw_to_spooler(
    const std::optional<std::string>& printer_name, std::span<const std::uint8_t> bytes,
    platform::Spooler& spooler) {
  std::string name;
  if (printer_name) name = std::string(text::trim(*printer_name));
  if (name.empty()) {
    auto found = default_printer(spooler);
    if (!found) return std::unexpected(found.error());
    name = std::move(*found);
  }
  const std::string quoted = "'" + name + "'";

  const std::u16string wide_name = text::to_utf16(name);
  platform::Spooler::Handle handle = 0;
  if (!spooler.open_printer(wide_name.c_str(), &handle) || handle == 0) {
    return std::unexpected("No se pudo abrir la impresora " + quoted + " en Windows " +
                           win32(spooler.last_error()));
  }

  const platform::DocInfo1 doc{kTicketDocumentName, nullptr, u"RAW"};
  if (spooler.start_doc_printer(handle, doc) == 0) {
    std::uint32_t code = spooler.last_error();
    spooler.close_printer(handle);
    return std::unexpected("StartDocPrinterW falló para " + quoted + " " + win32(code));
  }
  if (!spooler.start_page_printer(handle)) {
    std::uint32_t code = spooler.last_error();
    spooler.end_doc_printer(handle);
    spooler.close_printer(handle);
    return std::unexpected("StartPagePrinter falló para " + quoted + " " + win32(code));
  }

  const std::size_t total = bytes.size();
  std::size_t sent = 0;
  while (sent < total) {
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(total - sent, 0xFFFFFFFFu));
    std::uint32_t written = 0;
    if (!spooler.write_printer(handle, bytes.data() + sent, count, &written)) {
      std::uint32_t code = spooler.last_error();
      spooler.end_page_printer(handle);
      spooler.end_doc_printer(handle);
      spooler.close_printer(handle);
      return std::unexpected("WritePrinter falló para " + quoted + " tras " + std::to_string(sent) +
                             " bytes " + win32(code));
    }
    if (written == 0) {
      spooler.end_page_printer(handle);
      spooler.end_doc_printer(handle);
      spooler.close_printer(handle);
      return std::unexpected("WritePrinter no pudo escribir más bytes en " + quoted + " tras " +
                             std::to_string(sent) + " de " + std::to_string(total) + " bytes.");
    }
    // A spooler that claims more than it was offered must not push the offset past the end.
    sent += std::min<std::size_t>(written, count);
  }

  const bool page_ended = spooler.end_page_printer(handle);
  const bool doc_ended = spooler.end_doc_printer(handle);
  if (!page_ended || !doc_ended) {
    std::uint32_t code = spooler.last_error();
    spooler.close_printer(handle);
    return std::unexpected("Error cerrando trabajo de impresión en " + quoted + " " + win32(code));
  }
  spooler.close_printer(handle);
  return name;
}

}  // namespace brelvik::services
