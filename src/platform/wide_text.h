#pragma once
// UTF-8 <-> UTF-16 at the Win32 boundary. Inside, every string is UTF-8.
#include <string>
#include <string_view>

namespace brelvik::platform {

// UTF-16 form of UTF-8 text; invalid bytes become U+FFFD.
std::wstring to_wide(std::string_view utf8);

// UTF-8 form of UTF-16 text; every unpaired surrogate becomes U+FFFD.
std::string from_wide(std::wstring_view utf16);

// from_wide of the units before the first NUL (all of them when there is none).
std::string from_wide_until_nul(std::wstring_view utf16);

}  // namespace brelvik::platform
