#include "platform/serial_win32.h"

#include <windows.h>

#include <setupapi.h>

#include <algorithm>
#include <cctype>

#include "platform/wide_text.h"

namespace brelvik::platform {
namespace {

// The setup classes "Ports" and "Modem".
constexpr GUID kPortsClass = {
    0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
constexpr GUID kModemClass = {
    0x4D36E96D, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

PlatformError last_error() { return os_error(static_cast<int>(GetLastError())); }

PlatformError timed_out() {
  return {static_cast<std::uint32_t>(ERROR_TIMEOUT), "operation timed out"};
}

class Win32SerialPort final : public SerialPort {
 public:
  explicit Win32SerialPort(HANDLE h) : handle_(h) {}
  ~Win32SerialPort() override { close(); }
  Win32SerialPort(const Win32SerialPort&) = delete;
  Win32SerialPort& operator=(const Win32SerialPort&) = delete;

  std::expected<void, PlatformError> write_all(std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
      DWORD wrote = 0;
      if (!WriteFile(handle_, bytes.data() + done, want, &wrote, nullptr)) {
        return std::unexpected(last_error());
      }
      // The write time-out passed with bytes still waiting.
      if (wrote == 0) return std::unexpected(timed_out());
      done += wrote;
    }
    return {};
  }

  std::expected<void, PlatformError> flush() override {
    if (!FlushFileBuffers(handle_)) return std::unexpected(last_error());
    return {};
  }

  std::expected<std::size_t, SerialReadError> read(std::span<std::uint8_t> buffer) override {
    if (buffer.empty()) return 0;
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 20));
    if (!ReadFile(handle_, buffer.data(), want, &got, nullptr)) {
      return std::unexpected(SerialReadError{SerialReadFailure::Failed, last_error()});
    }
    // With these time-outs ReadFile returns nothing only when the time-out passed.
    if (got == 0) return std::unexpected(SerialReadError{SerialReadFailure::TimedOut, timed_out()});
    return static_cast<std::size_t>(got);
  }

  void close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

std::expected<void, PlatformError> configure(HANDLE h, std::uint32_t baud) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(h, &dcb)) return std::unexpected(last_error());
  dcb.BaudRate = baud;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fNull = FALSE;
  dcb.fAbortOnError = FALSE;
  if (!SetCommState(h, &dcb)) return std::unexpected(last_error());
  // A read returns at once with what is there, or waits up to 350 ms for the first byte.
  COMMTIMEOUTS t{};
  t.ReadIntervalTimeout = MAXDWORD;
  t.ReadTotalTimeoutMultiplier = MAXDWORD;
  t.ReadTotalTimeoutConstant = static_cast<DWORD>(kSerialTimeout.count());
  t.WriteTotalTimeoutMultiplier = 0;
  t.WriteTotalTimeoutConstant = static_cast<DWORD>(kSerialTimeout.count());
  if (!SetCommTimeouts(h, &t)) return std::unexpected(last_error());
  return {};
}

std::optional<std::string> device_property(HDEVINFO set, SP_DEVINFO_DATA& dev, DWORD property) {
  wchar_t buf[512];
  DWORD type = 0;
  if (!SetupDiGetDeviceRegistryPropertyW(set, &dev, property, &type, reinterpret_cast<BYTE*>(buf),
                                         sizeof buf - sizeof(wchar_t), nullptr) ||
      type != REG_SZ) {
    return std::nullopt;
  }
  buf[std::size(buf) - 1] = L'\0';
  std::string text = from_wide_until_nul(std::wstring_view(buf, std::size(buf)));
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::string> port_name_of(HDEVINFO set, SP_DEVINFO_DATA& dev) {
  HKEY key = SetupDiOpenDevRegKey(set, &dev, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  if (key == INVALID_HANDLE_VALUE) return std::nullopt;
  wchar_t buf[256] = {};
  DWORD size = sizeof buf - sizeof(wchar_t);
  DWORD type = 0;
  const LONG r =
      RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  std::string name = from_wide_until_nul(std::wstring_view(buf, std::size(buf)));
  if (name.empty()) return std::nullopt;
  return name;
}

// The present devices of one setup class that have a serial port name.
std::expected<void, PlatformError> add_class_ports(const GUID& cls,
                                                   std::vector<SerialPortInfo>& out) {
  HDEVINFO set = SetupDiGetClassDevsW(&cls, nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return std::unexpected(last_error());
  SP_DEVINFO_DATA dev{};
  dev.cbSize = sizeof dev;
  for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &dev); ++i) {
    // Printer ports (LPTn) of the Ports class are listed like the others.
    auto name = port_name_of(set, dev);
    if (!name) continue;
    SerialPortInfo info;
    info.name = std::move(*name);
    wchar_t id[512] = {};
    if (SetupDiGetDeviceInstanceIdW(set, &dev, id, static_cast<DWORD>(std::size(id) - 1),
                                    nullptr)) {
      info.kind =
          serial_kind_from_instance_id(from_wide_until_nul(std::wstring_view(id, std::size(id))));
    }
    if (info.kind == SerialPortKind::Usb) {
      info.manufacturer = device_property(set, dev, SPDRP_MFG);
      info.product = device_property(set, dev, SPDRP_FRIENDLYNAME);
    }
    out.push_back(std::move(info));
  }
  SetupDiDestroyDeviceInfoList(set);
  return {};
}

// Ports that only the device map knows (legacy drivers, some virtual ports).
void add_device_map_ports(std::vector<SerialPortInfo>& out) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return;
  }
  for (DWORD i = 0;; ++i) {
    wchar_t value_name[256];
    DWORD value_len = static_cast<DWORD>(std::size(value_name));
    wchar_t data[256] = {};
    DWORD data_size = sizeof data - sizeof(wchar_t);
    DWORD type = 0;
    const LONG r = RegEnumValueW(key, i, value_name, &value_len, nullptr, &type,
                                 reinterpret_cast<BYTE*>(data), &data_size);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS || type != REG_SZ) continue;
    std::string name = from_wide_until_nul(std::wstring_view(data, std::size(data)));
    if (name.empty()) continue;
    const bool known = std::any_of(out.begin(), out.end(),
                                   [&](const SerialPortInfo& p) { return p.name == name; });
    if (!known)
      out.push_back({std::move(name), SerialPortKind::Unknown, std::nullopt, std::nullopt});
  }
  RegCloseKey(key);
}

class Win32SerialFacility final : public SerialFacility {
 public:
  std::expected<std::unique_ptr<SerialPort>, PlatformError> open(std::string_view name,
                                                                 std::uint32_t baud) override {
    const std::wstring path = serial_device_path(name);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_error());
    auto port = std::make_unique<Win32SerialPort>(h);
    if (auto ok = configure(h, baud); !ok) return std::unexpected(ok.error());
    return port;
  }

  std::expected<std::vector<SerialPortInfo>, PlatformError> list_ports() override {
    std::vector<SerialPortInfo> ports;
    for (const GUID* cls : {&kPortsClass, &kModemClass}) {
      if (auto ok = add_class_ports(*cls, ports); !ok) return std::unexpected(ok.error());
    }
    add_device_map_ports(ports);
    return ports;
  }
};

bool starts_with_ignoring_case(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(s[i])) != static_cast<unsigned char>(prefix[i]))
      return false;
  }
  return true;
}

}  // namespace

std::wstring serial_device_path(std::string_view name) {
  std::wstring wide = to_wide(name);
  if (!wide.empty() && wide.front() == L'\\') return wide;
  return L"\\\\.\\" + wide;
}

SerialPortKind serial_kind_from_instance_id(std::string_view id) {
  // FTDI's own bus driver enumerates its USB adapters under FTDIBUS.
  if (starts_with_ignoring_case(id, "USB\\") || starts_with_ignoring_case(id, "FTDIBUS\\")) {
    return SerialPortKind::Usb;
  }
  if (starts_with_ignoring_case(id, "PCI\\")) return SerialPortKind::Pci;
  if (starts_with_ignoring_case(id, "BTHENUM\\")) return SerialPortKind::Bluetooth;
  return SerialPortKind::Unknown;
}

SerialFacility& system_serial_facility() {
  static Win32SerialFacility facility;
  return facility;
}

}  // namespace brelvik::platform
