#pragma once
// The serial-port facility: exclusive open with fixed line settings, bounded reads and writes,
// and the list of the system's ports.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform_error.h"

namespace brelvik::platform {

// Reads and writes wait at most this long (a read: for its first byte).
inline constexpr std::chrono::milliseconds kSerialTimeout{350};

enum class SerialReadFailure {
  TimedOut,  // no byte arrived within the time-out
  Failed,    // the device reported an error or went away
};

struct SerialReadError {
  SerialReadFailure kind = SerialReadFailure::Failed;
  PlatformError error;
};

// An open port: 8 data bits, no parity, 1 stop bit, no flow control, DTR and RTS not asserted.
// The destructor closes it if close() was not called.
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Writes every byte; fails when the device refuses or the write time-out passes.
  virtual std::expected<void, PlatformError> write_all(std::span<const std::uint8_t> bytes) = 0;
  // Waits until the written bytes have left the port.
  virtual std::expected<void, PlatformError> flush() = 0;
  // Returns as soon as at least one byte is there, with up to buffer.size() bytes; fails with
  // TimedOut when none comes within the time-out.
  virtual std::expected<std::size_t, SerialReadError> read(std::span<std::uint8_t> buffer) = 0;
  virtual void close() = 0;
};

enum class SerialPortKind { Usb, Pci, Bluetooth, Unknown };

struct SerialPortInfo {
  // The name to open the port by (a device path on Linux, COMn on Windows).
  std::string name;
  SerialPortKind kind = SerialPortKind::Unknown;
  // USB only: the device's own texts, when it has them.
  std::optional<std::string> manufacturer;
  std::optional<std::string> product;
};

class SerialFacility {
 public:
  virtual ~SerialFacility() = default;
  // Opens the port for this program alone at the given speed.
  virtual std::expected<std::unique_ptr<SerialPort>, PlatformError> open(std::string_view name,
                                                                         std::uint32_t baud_rate) = 0;
  virtual std::expected<std::vector<SerialPortInfo>, PlatformError> list_ports() = 0;
};

// The facility of the running system.
SerialFacility& system_serial_facility();

}  // namespace brelvik::platform
