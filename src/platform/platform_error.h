#pragma once
// The error of a platform call: the operating system's error number and its description.
#include <cstdint>
#include <string>

namespace brelvik::platform {

struct PlatformError {
  // errno on Linux, the Win32 last-error or WSA number on Windows; 0 when the failure has no number.
  std::uint32_t code = 0;
  // Text as it should reach the page, e.g. "Connection refused (os error 111)" or a fixed English
  // text such as "connection timed out".
  std::string message;
};

// The system's description of an error number followed by " (os error N)".
std::string describe_os_error(int code);

// A PlatformError for errno-style code with describe_os_error's text.
PlatformError os_error(int code);

}  // namespace brelvik::platform
