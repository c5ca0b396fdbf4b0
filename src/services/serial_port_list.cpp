#include "services/serial_port_list.h"

namespace brelvik::services {

ComPortEntry map_com_port_entry(const platform::SerialPortInfo& port) {
  ComPortEntry entry;
  entry.name = port.name;
  switch (port.kind) {
    case platform::SerialPortKind::Usb:
      entry.port_type = "USB";
      entry.manufacturer = port.manufacturer;
      entry.product = port.product;
      break;
    case platform::SerialPortKind::Pci:
      entry.port_type = "PCI";
      break;
    case platform::SerialPortKind::Bluetooth:
      entry.port_type = "Bluetooth";
      break;
    case platform::SerialPortKind::Unknown:
      entry.port_type = "Serial";
      break;
  }
  return entry;
}

std::expected<std::vector<ComPortEntry>, std::string> list_serial_ports(platform::SerialFacility& serial) {
  auto ports = serial.list_ports();
  if (!ports) {
    return std::unexpected("No se pudieron enumerar los puertos Serial/USB: " + ports.error().message);
  }
  std::vector<ComPortEntry> entries;
  entries.reserve(ports->size());
  for (const platform::SerialPortInfo& port : *ports) entries.push_back(map_com_port_entry(port));
  return entries;
}

}  // namespace brelvik::services
