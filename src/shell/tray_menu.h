#pragma once
// The tray icon and its menu: open, reload, full screen, start at login, change server, quit.
#include <memory>
#include <string_view>

#include "desktop/app.h"
#include "desktop/tray.h"

namespace brelvik::shell {

inline constexpr std::string_view kTrayTooltip = "Brelvik Print \u00b7 Impresor";
// The launcher page in its manual mode, at the local origin.
inline constexpr std::string_view kLauncherPath = "/index.html?manual=1";

// The tray's "autostart" check item, kept so the page's autostart command can set its mark.
struct AutostartMenuState {
  std::shared_ptr<desktop::CheckMenuItem> item;
};

// Registers state unless one is registered already (the first one stays).
void manage_autostart_menu_state(desktop::App& app, AutostartMenuState state);
// The registered state, or null.
AutostartMenuState* find_autostart_menu_state(desktop::App& app);

// The setup step: builds the menu and the tray icon; the first construction that fails ends it.
desktop::Result<void> setup_tray(desktop::App& app);

// One activated menu item, by its id. Every failure inside is dropped.
void on_tray_menu_event(const std::shared_ptr<desktop::CheckMenuItem>& autostart_item,
                        desktop::App& app, const desktop::MenuEvent& event);
// The left button released over the icon brings the window back; everything else is ignored.
void on_tray_icon_event(desktop::App& app, const desktop::TrayIconEvent& event);

}  // namespace brelvik::shell
