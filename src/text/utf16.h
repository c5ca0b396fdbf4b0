#pragma once
// UTF-16 at the boundary of spooler-shaped interfaces; UTF-8 everywhere else.
#include <string>
#include <string_view>

namespace brelvik::text {

// Invalid UTF-8 becomes U+FFFD, one per maximal invalid subpart.
std::u16string to_utf16(std::string_view utf8);

// Every unpaired surrogate becomes U+FFFD.
std::string from_utf16_lossy(std::u16string_view utf16);

}  // namespace brelvik::text
