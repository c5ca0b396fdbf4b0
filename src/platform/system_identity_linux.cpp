#include "build_config.h"
#include "platform/system_identity.h"

namespace brelvik::platform {

std::string_view os_word() { return "linux"; }
std::string_view arch_word() { return build::kTargetArch; }

}  // namespace brelvik::platform
