#include <cstring>

#include "platform/platform_error.h"

namespace brelvik::platform {

std::string describe_os_error(int code) {
  char buf[256];
  // GNU strerror_r may return a static string instead of filling buf.
  const char* text = strerror_r(code, buf, sizeof buf);
  return std::string(text) + " (os error " + std::to_string(code) + ")";
}

PlatformError os_error(int code) {
  return {static_cast<std::uint32_t>(code), describe_os_error(code)};
}

}  // namespace brelvik::platform
