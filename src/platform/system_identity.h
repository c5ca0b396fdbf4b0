#pragma once
// The words this build uses for its operating system and processor.
#include <string_view>

namespace brelvik::platform {

std::string_view os_word();
std::string_view arch_word();

}  // namespace brelvik::platform
