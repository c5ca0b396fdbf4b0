#pragma once
// The page's commands for start at login; set_autostart_enabled keeps the tray's mark in step.
#include "bridge/command_table.h"
#include "desktop/app.h"

namespace brelvik::shell {

bridge::CommandResult<bool> get_autostart_enabled(desktop::App& app);
// Answers the state read back after the change, which may differ from enabled.
bridge::CommandResult<bool> set_autostart_enabled(desktop::App& app, bool enabled);

}  // namespace brelvik::shell
