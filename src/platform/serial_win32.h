#pragma once
// Win32 pieces of the serial facility that tests reach directly.
#include <string>
#include <string_view>

#include "platform/serial.h"

namespace brelvik::platform {

// The device path of a port name: "COM3" -> "\\.\COM3"; a name that begins with a backslash is
// already a path.
std::wstring serial_device_path(std::string_view name);

// The kind told by a device instance id such as "USB\VID_0403&PID_6001\A9XYZ" or "FTDIBUS\...".
SerialPortKind serial_kind_from_instance_id(std::string_view instance_id);

}  // namespace brelvik::platform
