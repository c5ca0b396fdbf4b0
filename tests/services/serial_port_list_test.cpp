/*
 * Checks how a platform serial port turns into a `ComPortEntry`, and how the listing returns such
 * entries for a whole facility. One test feeds the mapping a table of port kinds directly. The
 * others give `list_serial_ports` a fake facility whose answer they set beforehand, so no real
 * port is touched.
 */
#include "services/serial_port_list.h"

#include <gtest/gtest.h>

namespace brelvik::services {
namespace {

using platform::SerialPortInfo;
using platform::SerialPortKind;

struct ListedSerial : platform::SerialFacility {
  // Each test sets this before listing. Left alone it holds an empty vector, which means success
  // with no ports.
  std::expected<std::vector<SerialPortInfo>, platform::PlatformError> ports;
  std::expected<std::unique_ptr<platform::SerialPort>, platform::PlatformError> open(
      std::string_view, std::uint32_t) override {
    return std::unexpected(platform::PlatformError{2, "unused"});
  }
  std::expected<std::vector<SerialPortInfo>, platform::PlatformError> list_ports() override {
    // Returns a copy, so a second listing would see the same ports.
    return ports;
  }
};

// The PCI and Bluetooth rows carry "x" and "y" on purpose: only input with texts can show that
// they are dropped for kinds other than USB. An unknown kind is shown as "Serial".
TEST(MapComPortEntry, NamesTheKindAndPassesUsbTextsOnly) {
  const struct {
    SerialPortInfo in;
    ComPortEntry out;
  } cases[] = {
      {{"COM3", SerialPortKind::Usb, "FTDI", "FT232R USB UART"},
       {"COM3", "USB", "FTDI", "FT232R USB UART"}},
      {{"COM4", SerialPortKind::Usb, std::nullopt, std::nullopt},
       {"COM4", "USB", std::nullopt, std::nullopt}},
      {{"COM5", SerialPortKind::Pci, "x", "y"}, {"COM5", "PCI", std::nullopt, std::nullopt}},
      {{"COM6", SerialPortKind::Bluetooth, "x", "y"},
       {"COM6", "Bluetooth", std::nullopt, std::nullopt}},
      {{"COM1", SerialPortKind::Unknown, std::nullopt, std::nullopt},
       {"COM1", "Serial", std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    const ComPortEntry e = map_com_port_entry(c.in);
    EXPECT_EQ(e.name, c.out.name);
    EXPECT_EQ(e.port_type, c.out.port_type) << c.in.name;
    EXPECT_EQ(e.manufacturer, c.out.manufacturer) << c.in.name;
    EXPECT_EQ(e.product, c.out.product) << c.in.name;
  }
}

TEST(ListSerialPorts, KeepsTheFacilityOrder) {
  ListedSerial serial;
  // COM9 comes before COM1 and appears twice, so sorting would break the first name check and
  // merging duplicates would break the size check.
  serial.ports = std::vector<SerialPortInfo>{{"COM9", SerialPortKind::Unknown, {}, {}},
                                             {"COM1", SerialPortKind::Usb, "A", "B"},
                                             {"COM9", SerialPortKind::Pci, {}, {}}};
  auto list = list_serial_ports(serial);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0].name, "COM9");
  EXPECT_EQ((*list)[1].name, "COM1");
  // Checked by type because its name equals that of the first entry.
  EXPECT_EQ((*list)[2].port_type, "PCI");
}

// Having no ports is a success with an empty list, not an error. On failure the facility's message
// follows a fixed prefix, and its number appears only because the message itself contains it.
TEST(ListSerialPorts, IsEmptyWithoutPortsAndFailsWithTheFacilityText) {
  ListedSerial serial;
  serial.ports = std::vector<SerialPortInfo>{};
  auto empty = list_serial_ports(serial);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  serial.ports = std::unexpected(platform::PlatformError{13, "Permission denied (os error 13)"});
  auto failed = list_serial_ports(serial);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(),
            "No se pudieron enumerar los puertos Serial/USB: Permission denied (os error 13)");
}

}  // namespace
}  // namespace brelvik::services
