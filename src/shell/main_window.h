#pragma once
// Operations on the agent's one window.
#include <string>
#include <vector>

#include "bridge/command_table.h"
#include "desktop/app.h"

namespace brelvik::shell {

inline constexpr const char* kMainWindowLabel = "main";

// Shows, unminimizes and focuses the window "main"; every failure is dropped.
void show_main_window(desktop::App& app);
// The single-instance callback: a second start only brings the window back.
void on_second_instance(desktop::App& app, const std::vector<std::string>& argv,
                        const std::string& cwd);
// Bodies of the native commands hide_to_tray and toggle_fullscreen.
bridge::CommandResult<bool> hide_to_tray(desktop::Window& window);
bridge::CommandResult<bool> toggle_fullscreen(desktop::Window& window);

}  // namespace brelvik::shell
