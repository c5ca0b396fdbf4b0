#include "platform/idna.h"

#include <unicode/uidna.h>

#include <mutex>

namespace brelvik::platform {
namespace {

// The converter is immutable after opening and safe to share between threads.
const UIDNA* converter(UErrorCode& status) {
  static UIDNA* idna = nullptr;
  static UErrorCode open_status = U_ZERO_ERROR;
  static std::once_flag once;
  std::call_once(once, [] {
    idna = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                               UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
                           &open_status);
  });
  status = open_status;
  return idna;
}

// Errors of checks that web addresses leave off (hyphens and DNS lengths).
constexpr std::uint32_t kIgnored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                   UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                   UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

}  // namespace

std::expected<std::string, PlatformError> domain_to_ascii(std::string_view domain) {
  UErrorCode status = U_ZERO_ERROR;
  const UIDNA* idna = converter(status);
  if (U_FAILURE(status) || idna == nullptr) {
    return std::unexpected(PlatformError{static_cast<std::uint32_t>(status), u_errorName(status)});
  }
  if (domain.size() > 0x7FFFFFFF) return std::unexpected(PlatformError{0, "domain too long"});
  std::string out(domain.size() * 2 + 16, '\0');
  for (int round = 0; round < 2; ++round) {
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    status = U_ZERO_ERROR;
    const int32_t n = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                                             out.data(), static_cast<int32_t>(out.size()), &info,
                                             &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && round == 0) {
      out.assign(static_cast<std::size_t>(n) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status)) {
      return std::unexpected(PlatformError{static_cast<std::uint32_t>(status), u_errorName(status)});
    }
    if ((info.errors & ~kIgnored) != 0) {
      return std::unexpected(PlatformError{info.errors, "invalid international domain name"});
    }
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
  return std::unexpected(PlatformError{0, "domain too long"});
}

}  // namespace brelvik::platform
