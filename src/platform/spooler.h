#pragma once
// The print spooler, shaped like the Win32 spooler calls so that the Windows implementation is a
// pass-through and the Linux one (CUPS) answers in the same vocabulary: BOOL-style results and a
// per-thread last-error number with the Win32 meaning.
#include <cstdint>
#include <memory>

namespace brelvik::platform {

// Win32 error numbers the spooler implementations report.
namespace spooler_error {
inline constexpr std::uint32_t kFileNotFound = 2;          // no default printer
inline constexpr std::uint32_t kAccessDenied = 5;
inline constexpr std::uint32_t kNotReady = 21;             // printer not accepting jobs
inline constexpr std::uint32_t kWriteFault = 29;
inline constexpr std::uint32_t kNotSupported = 50;
inline constexpr std::uint32_t kInvalidParameter = 87;
inline constexpr std::uint32_t kInsufficientBuffer = 122;
inline constexpr std::uint32_t kInvalidHandle = 6;
inline constexpr std::uint32_t kServerUnavailable = 1722;  // spooler cannot be reached
inline constexpr std::uint32_t kInvalidPrinterName = 1801;
inline constexpr std::uint32_t kInvalidDatatype = 1804;
}  // namespace spooler_error

// Flags of enum_printers.
inline constexpr std::uint32_t kPrinterEnumLocal = 0x00000002;
inline constexpr std::uint32_t kPrinterEnumConnections = 0x00000004;

// Level-1 document record (DOC_INFO_1W): NUL-terminated UTF-16 texts, output_file may be null.
struct DocInfo1 {
  const char16_t* doc_name = nullptr;
  const char16_t* output_file = nullptr;
  const char16_t* datatype = nullptr;
};

// Level-4 printer record (PRINTER_INFO_4W, 24 bytes on 64-bit): the texts live in the same
// buffer after the records, as the spooler writes them.
struct PrinterInfo4 {
  const char16_t* printer_name = nullptr;
  const char16_t* server_name = nullptr;
  std::uint32_t attributes = 0;
};

class Spooler {
 public:
  using Handle = std::uintptr_t;  // 0: none

  virtual ~Spooler() = default;

  // GetDefaultPrinterW: size holds the buffer's capacity in UTF-16 units and receives the
  // units needed (NUL included) when the buffer is null or too small (false, error 122), or
  // the units written on success. No default printer: false with error 2.
  virtual bool get_default_printer(char16_t* buffer, std::uint32_t* size) = 0;
  // OpenPrinterW without defaults.
  virtual bool open_printer(const char16_t* name, Handle* handle) = 0;
  // StartDocPrinterW at level 1: the job number, or 0 on failure.
  virtual std::uint32_t start_doc_printer(Handle handle, const DocInfo1& doc) = 0;
  virtual bool start_page_printer(Handle handle) = 0;
  // WritePrinter: may accept fewer bytes than offered; written receives how many.
  virtual bool write_printer(Handle handle, const void* data, std::uint32_t count,
                             std::uint32_t* written) = 0;
  virtual bool end_page_printer(Handle handle) = 0;
  virtual bool end_doc_printer(Handle handle) = 0;
  virtual bool close_printer(Handle handle) = 0;
  // EnumPrintersW at level 4 with no name: records and their texts in buffer (buffer_bytes
  // long, may be null when 0); needed receives the bytes the full answer takes, returned the
  // records written. Too small a buffer: false with error 122.
  virtual bool enum_printers(std::uint32_t flags, void* buffer, std::uint32_t buffer_bytes,
                             std::uint32_t* needed, std::uint32_t* returned) = 0;
  // GetLastError of the calling thread, as the calls above left it.
  virtual std::uint32_t last_error() = 0;
};

// This system's spooler (CUPS on Linux, winspool on Windows); shared by every thread.
Spooler& system_spooler();

}  // namespace brelvik::platform
