#pragma once
// The serial ports of the computer as the page sees them.
#include <expected>
#include <string>
#include <vector>

#include "bridge/records.h"
#include "platform/serial.h"

namespace brelvik::services {

ComPortEntry map_com_port_entry(const platform::SerialPortInfo& port);

// In the facility's order; fails only when the ports cannot be enumerated.
std::expected<std::vector<ComPortEntry>, std::string> list_serial_ports(platform::SerialFacility& serial);

}  // namespace brelvik::services
