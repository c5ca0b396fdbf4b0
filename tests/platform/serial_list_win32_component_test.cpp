// The port list through the system's own device search: devices of the "Ports" and "Modem" setup
// classes and device-map entries are registered for the test in the machine's device tree (Wine
// runs elevated; elsewhere the test skips without the rights) and removed again afterwards.
#include <windows.h>

#include <setupapi.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/serial.h"

namespace brelvik::platform {
namespace {

constexpr GUID kPortsClass = {
    0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
constexpr GUID kModemClass = {
    0x4D36E96D, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
const wchar_t kDeviceMap[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

struct FakeDevice {
  const GUID* cls;
  const wchar_t* instance_id;
  const wchar_t* port_name;
  const wchar_t* manufacturer;   // nullptr: the device has none
  const wchar_t* friendly_name;  // nullptr: the device has none
};

bool set_text_property(HDEVINFO set, SP_DEVINFO_DATA& dev, DWORD property, const wchar_t* text) {
  const DWORD bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
  return SetupDiSetDeviceRegistryPropertyW(set, &dev, property, reinterpret_cast<const BYTE*>(text),
                                           bytes);
}

// Devices and device-map values that exist while the fixture lives.
class FakePorts : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto& [set, dev] : devices_) {
      SetupDiRemoveDevice(set, &dev);
      SetupDiDestroyDeviceInfoList(set);
    }
    if (map_) {
      for (const std::wstring& v : map_values_) RegDeleteValueW(map_, v.c_str());
      RegCloseKey(map_);
    }
  }

  // Registers one present device with its port name and texts.
  void add(const FakeDevice& d) {
    HDEVINFO set = SetupDiCreateDeviceInfoList(d.cls, nullptr);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVINFO_DATA dev{};
    dev.cbSize = sizeof dev;
    if (!SetupDiCreateDeviceInfoW(set, d.instance_id, d.cls, nullptr, nullptr, 0, &dev)) {
      const DWORD e = GetLastError();
      SetupDiDestroyDeviceInfoList(set);
      if (e == ERROR_ACCESS_DENIED)
        GTEST_SKIP() << "registering a device needs administrator rights";
      FAIL() << "SetupDiCreateDeviceInfoW: " << e;
    }
    ASSERT_TRUE(SetupDiRegisterDeviceInfo(set, &dev, 0, nullptr, nullptr, nullptr))
        << GetLastError();
    devices_.emplace_back(set, dev);
    HKEY key = SetupDiCreateDevRegKeyW(set, &dev, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
    ASSERT_NE(key, INVALID_HANDLE_VALUE) << GetLastError();
    const LONG r =
        RegSetValueExW(key, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(d.port_name),
                       static_cast<DWORD>((wcslen(d.port_name) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    ASSERT_EQ(r, ERROR_SUCCESS);
    if (d.manufacturer) {
      ASSERT_TRUE(set_text_property(set, dev, SPDRP_MFG, d.manufacturer)) << GetLastError();
    }
    if (d.friendly_name) {
      ASSERT_TRUE(set_text_property(set, dev, SPDRP_FRIENDLYNAME, d.friendly_name))
          << GetLastError();
    }
  }

  // One value of the device map, as a legacy driver writes it.
  void add_to_device_map(const std::wstring& value, const wchar_t* port_name) {
    if (!map_) {
      ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDeviceMap, 0, nullptr, REG_OPTION_VOLATILE,
                                KEY_ALL_ACCESS, nullptr, &map_, nullptr),
                ERROR_SUCCESS);
    }
    ASSERT_EQ(
        RegSetValueExW(map_, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(port_name),
                       static_cast<DWORD>((wcslen(port_name) + 1) * sizeof(wchar_t))),
        ERROR_SUCCESS);
    map_values_.push_back(value);
  }

  std::vector<std::pair<HDEVINFO, SP_DEVINFO_DATA>> devices_;
  HKEY map_ = nullptr;
  std::vector<std::wstring> map_values_;
};

// Where the port of that name stands in the list, and that it stands there alone.
std::optional<std::size_t> position(const std::vector<SerialPortInfo>& ports,
                                    std::string_view name) {
  auto same = [&](const SerialPortInfo& p) { return p.name == name; };
  auto it = std::find_if(ports.begin(), ports.end(), same);
  if (it == ports.end() || std::count_if(ports.begin(), ports.end(), same) != 1)
    return std::nullopt;
  return static_cast<std::size_t>(it - ports.begin());
}

TEST_F(FakePorts, ListsEveryPortOfBothClassesWithItsKindAndTexts) {
  const FakeDevice devices[] = {
      {&kPortsClass, L"USB\\VID_0403&PID_6001\\BRELVIKTEST1", L"COM201", L"FTDI",
       L"USB Serial Port (COM201)"},
      {&kPortsClass, L"USB\\VID_067B&PID_2303\\BRELVIKTEST2", L"COM202", nullptr, nullptr},
      {&kPortsClass, L"PCI\\VEN_8086&DEV_A13D\\BRELVIKTEST3", L"COM203", L"Intel",
       L"Serial (COM203)"},
      {&kPortsClass, L"BTHENUM\\{00001101-0000-1000-8000-00805F9B34FB}\\BRELVIKTEST4", L"COM204",
       nullptr, nullptr},
      // Printer ports are in the same class, and are listed like the others.
      {&kPortsClass, L"ACPI\\PNP0400\\BRELVIKTEST5", L"LPT7", L"(Standard port types)",
       L"Printer Port (LPT7)"},
      {&kModemClass, L"ROOT\\MDMGEN\\BRELVIKTEST6", L"COM205", nullptr, nullptr},
  };
  for (const FakeDevice& d : devices) {
    add(d);
    if (HasFatalFailure() || IsSkipped()) return;
  }

  auto ports = system_serial_facility().list_ports();
  ASSERT_TRUE(ports.has_value()) << ports.error().message;
  const struct {
    const char* name;
    SerialPortKind kind;
    std::optional<std::string> manufacturer;
    std::optional<std::string> product;
  } expected[] = {
      {"COM201", SerialPortKind::Usb, "FTDI", "USB Serial Port (COM201)"},
      {"COM202", SerialPortKind::Usb, std::nullopt, std::nullopt},
      {"COM203", SerialPortKind::Pci, std::nullopt, std::nullopt},
      {"COM204", SerialPortKind::Bluetooth, std::nullopt, std::nullopt},
      {"LPT7", SerialPortKind::Unknown, std::nullopt, std::nullopt},
      {"COM205", SerialPortKind::Unknown, std::nullopt, std::nullopt},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    const auto at = position(*ports, e.name);
    ASSERT_TRUE(at) << "not listed once";
    const SerialPortInfo& p = (*ports)[*at];
    EXPECT_EQ(p.kind, e.kind);
    EXPECT_EQ(p.manufacturer, e.manufacturer);
    EXPECT_EQ(p.product, e.product);
  }
  // The Ports class is searched before the Modem class.
  EXPECT_LT(position(*ports, "LPT7"), position(*ports, "COM205"));
}

TEST_F(FakePorts, AddsDeviceMapPortsTheSearchDidNotFindAfterTheOthers) {
  add({&kPortsClass, L"ROOT\\PORTS\\BRELVIKTEST7", L"COM206", nullptr, nullptr});
  if (HasFatalFailure() || IsSkipped()) return;
  add_to_device_map(L"\\Device\\BrelvikTest206", L"COM206");
  add_to_device_map(L"\\Device\\BrelvikTest207", L"COM207");
  if (HasFatalFailure()) return;

  auto ports = system_serial_facility().list_ports();
  ASSERT_TRUE(ports.has_value()) << ports.error().message;
  // COM206 is in both and listed once, from the device search.
  const auto found = position(*ports, "COM206");
  const auto legacy = position(*ports, "COM207");
  ASSERT_TRUE(found && legacy);
  EXPECT_LT(*found, *legacy);
  EXPECT_EQ((*ports)[*legacy].kind, SerialPortKind::Unknown);
  EXPECT_EQ((*ports)[*legacy].manufacturer, std::nullopt);
}

}  // namespace
}  // namespace brelvik::platform
