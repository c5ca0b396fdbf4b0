#pragma once
// Linux pieces of the serial facility that tests reach directly.
#include <filesystem>

#include "platform/serial.h"

namespace brelvik::platform {

// Lists the ports under sysfs_root/class/tty (normally /sys), so a test can point it at a fake
// tree. Names are device paths under /dev.
std::expected<std::vector<SerialPortInfo>, PlatformError> list_serial_ports_in(
    const std::filesystem::path& sysfs_root);

// The termios facility; ports listed from sysfs_root.
std::unique_ptr<SerialFacility> make_linux_serial_facility(std::filesystem::path sysfs_root = "/sys");

}  // namespace brelvik::platform
