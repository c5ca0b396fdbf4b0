#include "platform/system_identity.h"

namespace brelvik::platform {

// The Windows agent ships for 64-bit x86 only and says so whatever it runs on.
std::string_view os_word() { return "windows"; }
std::string_view arch_word() { return "x86_64"; }

}  // namespace brelvik::platform
