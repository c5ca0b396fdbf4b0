// The spooler interface over CUPS. Each printer handle owns its own connection to the server;
// a job is created, its one document streamed as raw data and finished. Failures are reported
// with the Win32 numbers that mean the same, so the page sees one vocabulary on every system.
#include <cups/cups.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/spooler.h"
#include "text/utf16.h"

namespace brelvik::platform {
namespace {

namespace err = spooler_error;

thread_local std::uint32_t t_last_error = 0;

bool fail(std::uint32_t code) {
  t_last_error = code;
  return false;
}

std::uint32_t from_ipp(ipp_status_t status) {
  switch (status) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
      return err::kServerUnavailable;
    case IPP_STATUS_ERROR_NOT_FOUND:
      return err::kInvalidPrinterName;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
      return err::kNotReady;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
      return err::kAccessDenied;
    default:
      return err::kWriteFault;
  }
}

bool ipp_ok(ipp_status_t status) { return status <= IPP_STATUS_OK_EVENTS_COMPLETE; }

// A connection to the server the environment names (CUPS_SERVER, client.conf, the local socket).
http_t* connect_server() {
  // libcups caches the server per thread; forget it so the current environment holds.
  cupsSetServer(nullptr);
  return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000,
                      nullptr);
}

std::string utf8_of(const char16_t* s) { return text::from_utf16_lossy(std::u16string_view(s)); }

struct Printer {
  http_t* http = nullptr;
  std::string queue;
  int job_id = 0;
  bool document_open = false;
};

class CupsSpooler final : public Spooler {
 public:
  bool get_default_printer(char16_t* buffer, std::uint32_t* size) override {
    if (size == nullptr) return fail(err::kInvalidParameter);
    http_t* http = connect_server();
    if (http == nullptr) return fail(err::kServerUnavailable);
    cups_dest_t* dest = cupsGetNamedDest(http, nullptr, nullptr);
    ipp_status_t status = cupsLastError();
    httpClose(http);
    if (dest == nullptr) {
      return fail(status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ? err::kServerUnavailable
                                                                 : err::kFileNotFound);
    }
    std::u16string name = text::to_utf16(dest->name);
    cupsFreeDests(1, dest);
    const auto needed = static_cast<std::uint32_t>(name.size() + 1);
    if (buffer == nullptr || *size < needed) {
      *size = needed;
      return fail(err::kInsufficientBuffer);
    }
    std::memcpy(buffer, name.c_str(), needed * sizeof(char16_t));
    *size = needed;
    return true;
  }

  bool open_printer(const char16_t* name, Handle* handle) override {
    if (name == nullptr || handle == nullptr) return fail(err::kInvalidParameter);
    const std::string queue = utf8_of(name);
    http_t* http = connect_server();
    if (http == nullptr) return fail(err::kServerUnavailable);
    cups_dest_t* dest = cupsGetNamedDest(http, queue.c_str(), nullptr);
    if (dest == nullptr) {
      ipp_status_t status = cupsLastError();
      httpClose(http);
      // A server that answers without the queue means an unknown printer.
      return fail(status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ? err::kServerUnavailable
                                                                 : err::kInvalidPrinterName);
    }
    auto* printer = new Printer{http, dest->name, 0, false};
    cupsFreeDests(1, dest);
    {
      std::lock_guard lock(mutex_);
      open_.insert(printer);
    }
    *handle = reinterpret_cast<Handle>(printer);
    return true;
  }

  std::uint32_t start_doc_printer(Handle handle, const DocInfo1& doc) override {
    Printer* p = find(handle);
    if (p == nullptr) return fail(err::kInvalidHandle), 0;
    if (p->document_open) return fail(err::kInvalidParameter), 0;
    if (doc.output_file != nullptr) return fail(err::kNotSupported), 0;
    if (doc.datatype == nullptr || std::u16string_view(doc.datatype) != u"RAW") {
      return fail(err::kInvalidDatatype), 0;
    }
    const std::string title = doc.doc_name != nullptr ? utf8_of(doc.doc_name) : std::string();
    int job = cupsCreateJob(p->http, p->queue.c_str(), title.c_str(), 0, nullptr);
    if (job == 0) return fail(from_ipp(cupsLastError())), 0;
    if (cupsStartDocument(p->http, p->queue.c_str(), job, title.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
      std::uint32_t code = from_ipp(cupsLastError());
      cupsCancelJob2(p->http, p->queue.c_str(), job, 0);
      return fail(code), 0;
    }
    p->job_id = job;
    p->document_open = true;
    return static_cast<std::uint32_t>(job);
  }

  // CUPS has no pages in a raw job; they only have to be inside a document.
  bool start_page_printer(Handle handle) override { return in_document(handle); }
  bool end_page_printer(Handle handle) override { return in_document(handle); }

  bool write_printer(Handle handle, const void* data, std::uint32_t count,
                     std::uint32_t* written) override {
    if (written == nullptr) return fail(err::kInvalidParameter);
    *written = 0;
    Printer* p = find(handle);
    if (p == nullptr) return fail(err::kInvalidHandle);
    if (!p->document_open) return fail(err::kInvalidParameter);
    if (count == 0) return true;
    if (cupsWriteRequestData(p->http, static_cast<const char*>(data), count) != HTTP_STATUS_CONTINUE) {
      return fail(err::kWriteFault);
    }
    *written = count;
    return true;
  }

  bool end_doc_printer(Handle handle) override {
    Printer* p = find(handle);
    if (p == nullptr) return fail(err::kInvalidHandle);
    if (!p->document_open) return fail(err::kInvalidParameter);
    p->document_open = false;
    ipp_status_t status = cupsFinishDocument(p->http, p->queue.c_str());
    if (!ipp_ok(status)) return fail(from_ipp(status));
    return true;
  }

  bool close_printer(Handle handle) override {
    Printer* p = nullptr;
    {
      std::lock_guard lock(mutex_);
      auto it = open_.find(reinterpret_cast<Printer*>(handle));
      if (it == open_.end()) return fail(err::kInvalidHandle);
      p = *it;
      open_.erase(it);
    }
    // A document left open is a job nobody finished: it must not print half.
    if (p->document_open) cupsCancelJob2(p->http, p->queue.c_str(), p->job_id, 0);
    httpClose(p->http);
    delete p;
    return true;
  }

  bool enum_printers(std::uint32_t, void* buffer, std::uint32_t buffer_bytes, std::uint32_t* needed,
                     std::uint32_t* returned) override {
    if (needed == nullptr || returned == nullptr) return fail(err::kInvalidParameter);
    *needed = 0;
    *returned = 0;
    http_t* http = connect_server();
    if (http == nullptr) return fail(err::kServerUnavailable);
    cups_dest_t* dests = nullptr;
    int count = cupsGetDests2(http, &dests);
    ipp_status_t status = cupsLastError();
    httpClose(http);
    if (count == 0 && status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
      return fail(err::kServerUnavailable);
    }
    // Instances are saved option sets of a queue, not printers of their own.
    std::vector<std::u16string> names;
    for (int i = 0; i < count; ++i) {
      if (dests[i].instance == nullptr) names.push_back(text::to_utf16(dests[i].name));
    }
    cupsFreeDests(count, dests);

    std::size_t bytes = names.size() * sizeof(PrinterInfo4);
    for (const auto& n : names) bytes += (n.size() + 1) * sizeof(char16_t);
    *needed = static_cast<std::uint32_t>(bytes);
    if (buffer == nullptr || buffer_bytes < bytes) {
      return names.empty() ? true : fail(err::kInsufficientBuffer);
    }
    auto* records = static_cast<PrinterInfo4*>(buffer);
    auto* texts = reinterpret_cast<char16_t*>(records + names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::memcpy(texts, names[i].c_str(), (names[i].size() + 1) * sizeof(char16_t));
      records[i] = PrinterInfo4{texts, nullptr, 0x40 /* local */};
      texts += names[i].size() + 1;
    }
    *returned = static_cast<std::uint32_t>(names.size());
    return true;
  }

  std::uint32_t last_error() override { return t_last_error; }

 private:
  Printer* find(Handle handle) {
    std::lock_guard lock(mutex_);
    auto it = open_.find(reinterpret_cast<Printer*>(handle));
    return it == open_.end() ? nullptr : *it;
  }

  bool in_document(Handle handle) {
    Printer* p = find(handle);
    if (p == nullptr) return fail(err::kInvalidHandle);
    if (!p->document_open) return fail(err::kInvalidParameter);
    return true;
  }

  std::mutex mutex_;
  std::set<Printer*> open_;
};

}  // namespace

Spooler& system_spooler() {
  static CupsSpooler spooler;
  return spooler;
}

}  // namespace brelvik::platform
