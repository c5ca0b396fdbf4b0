/*
 * Checks the Windows serial helpers that work on text alone, then asks the running system for an
 * absent port and for its list. The last test pins the form of the error and not its number.
 */
#include "platform/serial_win32.h"

#include <gtest/gtest.h>

namespace brelvik::platform {
namespace {

TEST(SerialDevicePath, PrefixesPortNamesButNotPaths) {
  EXPECT_EQ(serial_device_path("COM3"), L"\\\\.\\COM3");
  EXPECT_EQ(serial_device_path("COM12"), L"\\\\.\\COM12");
  // A name that already starts with a backslash is taken as a path and stays as it is.
  EXPECT_EQ(serial_device_path("\\\\.\\COM4"), L"\\\\.\\COM4");
  EXPECT_EQ(serial_device_path("\\Device\\Serial0"), L"\\Device\\Serial0");
}

TEST(SerialKindFromInstanceId, ReadsTheEnumerator) {
  // The text before the first backslash differs between the kinds. Lower-case "usb" and FTDIBUS
  // both count as Usb, and an empty id gives Unknown.
  const std::pair<std::string_view, SerialPortKind> cases[] = {
      {"USB\\VID_0403&PID_6001\\A9XYZ", SerialPortKind::Usb},
      {"usb\\vid_2341&pid_0043\\1", SerialPortKind::Usb},
      {"FTDIBUS\\VID_0403+PID_6001+A9XYZA\\0000", SerialPortKind::Usb},
      {"PCI\\VEN_8086&DEV_A13D&SUBSYS\\3", SerialPortKind::Pci},
      {"BTHENUM\\{00001101-0000-1000-8000-00805F9B34FB}\\7", SerialPortKind::Bluetooth},
      {"ACPI\\PNP0501\\1", SerialPortKind::Unknown},
      {"", SerialPortKind::Unknown},
  };
  for (const auto& [id, kind] : cases) EXPECT_EQ(serial_kind_from_instance_id(id), kind) << id;
}

TEST(Win32Serial, ReportsAPortThatDoesNotExistAndListsWithoutFailing) {
  auto port = system_serial_facility().open("COM250", 9600);
  ASSERT_FALSE(port);
  EXPECT_NE(port.error().code, 0u);
  EXPECT_NE(port.error().message.find(" (os error "), std::string::npos);
  EXPECT_TRUE(system_serial_facility().list_ports());
}

}  // namespace
}  // namespace brelvik::platform
