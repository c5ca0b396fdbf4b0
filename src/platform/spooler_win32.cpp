// The spooler facility as a pass-through to winspool.
#include <windows.h>
#include <winspool.h>

#include <cstddef>

#include "platform/spooler.h"

namespace brelvik::platform {
namespace {

// The records are handed to winspool as they are: the layouts must be the system's.
static_assert(sizeof(char16_t) == sizeof(wchar_t));
static_assert(sizeof(PrinterInfo4) == sizeof(PRINTER_INFO_4W));
static_assert(offsetof(PrinterInfo4, printer_name) == offsetof(PRINTER_INFO_4W, pPrinterName));
static_assert(offsetof(PrinterInfo4, server_name) == offsetof(PRINTER_INFO_4W, pServerName));
static_assert(offsetof(PrinterInfo4, attributes) == offsetof(PRINTER_INFO_4W, Attributes));

wchar_t* wide(const char16_t* s) {
  return const_cast<wchar_t*>(reinterpret_cast<const wchar_t*>(s));
}

HANDLE native(Spooler::Handle h) { return reinterpret_cast<HANDLE>(h); }

class WinspoolSpooler final : public Spooler {
 public:
  bool get_default_printer(char16_t* buffer, std::uint32_t* size) override {
    DWORD n = size == nullptr ? 0 : static_cast<DWORD>(*size);
    const BOOL ok =
        GetDefaultPrinterW(reinterpret_cast<wchar_t*>(buffer), size == nullptr ? nullptr : &n);
    if (size != nullptr) *size = n;
    return ok != FALSE;
  }

  bool open_printer(const char16_t* name, Handle* handle) override {
    HANDLE h = nullptr;
    const BOOL ok = OpenPrinterW(wide(name), &h, nullptr);
    if (handle != nullptr) *handle = reinterpret_cast<Handle>(h);
    return ok != FALSE;
  }

  std::uint32_t start_doc_printer(Handle handle, const DocInfo1& doc) override {
    DOC_INFO_1W info{};
    info.pDocName = wide(doc.doc_name);
    info.pOutputFile = wide(doc.output_file);
    info.pDatatype = wide(doc.datatype);
    return StartDocPrinterW(native(handle), 1, reinterpret_cast<BYTE*>(&info));
  }

  bool start_page_printer(Handle handle) override {
    return StartPagePrinter(native(handle)) != FALSE;
  }

  bool write_printer(Handle handle, const void* data, std::uint32_t count,
                     std::uint32_t* written) override {
    DWORD n = 0;
    const BOOL ok = WritePrinter(native(handle), const_cast<void*>(data), count, &n);
    if (written != nullptr) *written = n;
    return ok != FALSE;
  }

  bool end_page_printer(Handle handle) override { return EndPagePrinter(native(handle)) != FALSE; }
  bool end_doc_printer(Handle handle) override { return EndDocPrinter(native(handle)) != FALSE; }
  bool close_printer(Handle handle) override { return ClosePrinter(native(handle)) != FALSE; }

  bool enum_printers(std::uint32_t flags, void* buffer, std::uint32_t buffer_bytes,
                     std::uint32_t* needed, std::uint32_t* returned) override {
    DWORD need = 0;
    DWORD got = 0;
    const BOOL ok =
        EnumPrintersW(flags, nullptr, 4, static_cast<BYTE*>(buffer), buffer_bytes, &need, &got);
    if (needed != nullptr) *needed = need;
    if (returned != nullptr) *returned = got;
    return ok != FALSE;
  }

  std::uint32_t last_error() override { return GetLastError(); }
};

}  // namespace

Spooler& system_spooler() {
  static WinspoolSpooler spooler;
  return spooler;
}

}  // namespace brelvik::platform
