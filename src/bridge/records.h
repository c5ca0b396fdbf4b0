#pragma once
// The argument and result records of the native commands. Plain values: no JSON here;
// the readers and writers live beside this header. Every member has a default, so designated
// initialisers may leave out the absent ones.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brelvik {

struct PrintEscPosRequest {
  std::string mode{};
  std::optional<std::string> printer_ip{};
  std::optional<std::uint16_t> printer_port{};
  std::optional<std::string> printer_name{};
  std::optional<std::string> text{};
  std::optional<std::string> raw_base64{};
  std::optional<bool> open_drawer{};
  std::optional<std::uint8_t> copies{};
};

struct CashDrawerRequest {
  std::string mode{};
  std::optional<std::string> printer_ip{};
  std::optional<std::uint16_t> printer_port{};
  std::optional<std::string> printer_name{};
};

struct ReadScaleRequest {
  std::string port{};
  std::optional<std::uint32_t> baud_rate{};
  std::optional<std::string> protocol{};
};

struct PrintResult {
  bool ok = true;
  std::uint64_t bytes_sent = 0;
  std::string mode{};
  std::string detail{};
};

struct ScaleReading {
  bool ok = false;
  double weight_kg = 0.0;
  std::string unit{};
  bool stable = false;
  std::string raw{};
  std::optional<std::string> error{};
};

struct ServerHealth {
  bool ok = false;
  std::string host{};
  std::uint16_t port = 0;
  std::uint64_t latency_ms = 0;
  std::optional<std::string> error{};
};

struct DesktopHardwareInfo {
  std::string os{};
  std::string arch{};
  std::string version{};
  std::vector<std::string> capabilities{};
};

struct ComPortEntry {
  std::string name{};
  std::string port_type{};
  std::optional<std::string> manufacturer{};
  std::optional<std::string> product{};
};

}  // namespace brelvik
