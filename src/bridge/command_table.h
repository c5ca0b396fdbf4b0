#pragma once
// The twelve native commands. Bodies are plugged in by the start-up code; a body left empty is
// treated as a name outside the table, so nothing unbuilt can answer as if it worked.
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "bridge/records.h"
#include "desktop/async_runtime.h"
#include "desktop/invoke.h"

namespace brelvik::bridge {

template <class T>
using CommandResult = std::expected<T, std::string>;

// check_server_health's body: it answers through done instead of returning.
using ServerCheckBody = std::function<void(std::string url, desktop::AsyncRuntime& runtime,
                                           std::function<void(CommandResult<ServerHealth>)> done)>;

struct CommandBodies {
  std::function<CommandResult<PrintResult>(PrintEscPosRequest)> print_escpos_silent;
  std::function<CommandResult<PrintResult>(CashDrawerRequest)> open_cash_drawer;
  std::function<CommandResult<ScaleReading>(ReadScaleRequest)> read_scale_weight;
  std::function<CommandResult<std::vector<ComPortEntry>>()> list_serial_ports;
  std::function<CommandResult<std::vector<std::string>>()> list_system_printers;
  std::function<DesktopHardwareInfo()> get_desktop_hardware_info;
  // Starts the check inside a task of runtime, never on the event loop, and returns without
  // waiting for its probe; done answers the call exactly once, from whichever thread ends it.
  ServerCheckBody check_server_health;
  std::function<CommandResult<bool>(desktop::App&)> get_autostart_enabled;
  std::function<CommandResult<bool>(desktop::App&, bool enabled)> set_autostart_enabled;
  std::function<CommandResult<bool>(desktop::Window&)> toggle_fullscreen;
  std::function<CommandResult<bool>(desktop::Window&)> hide_to_tray;
  std::function<void(desktop::App&)> exit_desktop_app;
};

}  // namespace brelvik::bridge
