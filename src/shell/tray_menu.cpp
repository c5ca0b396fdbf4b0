#include "shell/tray_menu.h"

#include <string>
#include <vector>

#include "shell/app_quit_flag.h"
#include "shell/main_window.h"

namespace brelvik::shell {

namespace {

using desktop::Result;

constexpr const char* kOpen = "open";
constexpr const char* kReload = "reload";
constexpr const char* kFullscreen = "fullscreen";
constexpr const char* kAutostart = "autostart";
constexpr const char* kLauncher = "launcher";
constexpr const char* kQuit = "quit";

Result<std::shared_ptr<desktop::MenuItem>> item(const char* id, const char* text) {
  return desktop::MenuItem::create({.id = id, .text = text, .enabled = true, .accelerator = {}});
}

bool autostart_enabled(desktop::App& app) {
  auto* facility = app.autostart();
  return facility && facility->is_enabled().value_or(false);
}

void show_unminimize_focus(desktop::Window& window) {
  (void)window.show();
  (void)window.unminimize();
  (void)window.set_focus();
}

void toggle_autostart(desktop::CheckMenuItem& mark, desktop::App& app) {
  auto* facility = app.autostart();
  bool was = autostart_enabled(app);
  bool state = was;
  if (facility) {
    auto changed = was ? facility->disable() : facility->enable();
    if (changed) state = facility->is_enabled().value_or(!was);
  }
  // Whatever the menu did to the mark on the click, this decides it.
  (void)mark.set_checked(state);
}

}  // namespace

void manage_autostart_menu_state(desktop::App& app, AutostartMenuState state) {
  app.state().manage(std::move(state));
}

AutostartMenuState* find_autostart_menu_state(desktop::App& app) {
  return app.state().try_get<AutostartMenuState>();
}

Result<void> setup_tray(desktop::App& app) {
  auto open = item(kOpen, "Abrir Brelvik Print");
  if (!open) return std::unexpected(open.error());
  auto reload = item(kReload, "Recargar pantalla");
  if (!reload) return std::unexpected(reload.error());
  // "(F11)" is only text: the agent binds no key.
  auto fullscreen = item(kFullscreen, "Pantalla completa (F11)");
  if (!fullscreen) return std::unexpected(fullscreen.error());

  // A failed question shows the item unchecked.
  bool enabled = autostart_enabled(app);
  auto autostart = desktop::CheckMenuItem::create(
      {.id = kAutostart, .text = "Iniciar automáticamente con Windows", .enabled = true,
       .accelerator = {}},
      enabled);
  if (!autostart) return std::unexpected(autostart.error());

  auto launcher = item(kLauncher, "Cambiar servidor (Nube / LAN)");
  if (!launcher) return std::unexpected(launcher.error());
  auto quit = item(kQuit, "Salir completamente");
  if (!quit) return std::unexpected(quit.error());

  auto menu = desktop::Menu::create({*open, *reload, *fullscreen, *autostart, *launcher,
                                     desktop::MenuSeparator{}, *quit});
  if (!menu) return std::unexpected(menu.error());

  manage_autostart_menu_state(app, AutostartMenuState{*autostart});

  desktop::TrayIconSpec spec;
  spec.menu = std::move(*menu);
  spec.tooltip = std::string(kTrayTooltip);
  spec.menu_on_left_click = false;
  if (const auto* icon = app.default_window_icon()) spec.icon = *icon;
  spec.on_menu_event = [mark = *autostart](desktop::App& a, const desktop::MenuEvent& e) {
    on_tray_menu_event(mark, a, e);
  };
  spec.on_icon_event = on_tray_icon_event;
  spec.activate_item_id = kOpen;
  return app.build_tray(std::move(spec));
}

void on_tray_menu_event(const std::shared_ptr<desktop::CheckMenuItem>& autostart_item,
                        desktop::App& app, const desktop::MenuEvent& event) {
  const std::string& id = event.id;
  if (id == kOpen) return show_main_window(app);
  if (id == kQuit) {
    get_app_quit_flag(app).set();
    return app.exit(0);
  }
  if (id == kAutostart) {
    if (autostart_item) toggle_autostart(*autostart_item, app);
    return;
  }
  if (id != kReload && id != kLauncher && id != kFullscreen) return;
  auto* window = app.get_window(kMainWindowLabel);
  if (!window) return;
  if (id == kReload) {
    // The window stays as it is, hidden or not.
    (void)window->eval("window.location.reload()");
  } else if (id == kLauncher) {
    (void)window->navigate(std::string(app.local_origin()) + std::string(kLauncherPath));
    show_unminimize_focus(*window);
  } else {
    show_unminimize_focus(*window);
    if (auto now = window->is_fullscreen()) (void)window->set_fullscreen(!*now);
  }
}

void on_tray_icon_event(desktop::App& app, const desktop::TrayIconEvent& event) {
  if (event.kind == desktop::TrayIconEvent::Kind::click &&
      event.button == desktop::MouseButton::left && event.state == desktop::MouseButtonState::up)
    show_main_window(app);
}

}  // namespace brelvik::shell
