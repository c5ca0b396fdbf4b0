#pragma once
// IDNA to-ASCII of a domain name (UTS #46, non-transitional, as web addresses need it).
#include <expected>
#include <string>
#include <string_view>

#include "platform/platform_error.h"

namespace brelvik::platform {

// Maps and Punycode-encodes a UTF-8 domain name: lower-cases, normalises, checks bidi and joiner
// rules. Hyphen placement, label and name lengths are not checked. A label that is already
// Punycode ("xn--" in any case) is decoded and checked like any other. An invalid name
// (disallowed code points, bad Punycode, bidi or joiner violations) is an error.
std::expected<std::string, PlatformError> domain_to_ascii(std::string_view domain);

}  // namespace brelvik::platform
