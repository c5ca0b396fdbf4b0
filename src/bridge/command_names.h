#pragma once
// The names of the twelve native commands and their exact, allocation-free matching.
#include <cstdint>
#include <optional>
#include <string_view>

namespace brelvik::bridge {

enum class CommandId : std::uint8_t {
  kPrintEscposSilent,
  kOpenCashDrawer,
  kReadScaleWeight,
  kListSerialPorts,
  kListSystemPrinters,
  kGetDesktopHardwareInfo,
  kCheckServerHealth,
  kGetAutostartEnabled,
  kSetAutostartEnabled,
  kToggleFullscreen,
  kHideToTray,
  kExitDesktopApp,
};

inline constexpr std::size_t kCommandCount = 12;

std::string_view command_name(CommandId id);

// Whole-name, case-sensitive match: the length picks the candidates, then at most three byte
// comparisons. Allocates nothing.
std::optional<CommandId> find_command(std::string_view name) noexcept;

}  // namespace brelvik::bridge
