#include "shell/main_window.h"

namespace brelvik::shell {

void show_main_window(desktop::App& app) {
  auto* window = app.get_window(kMainWindowLabel);
  if (!window) return;
  (void)window->show();
  (void)window->unminimize();
  (void)window->set_focus();
}

void on_second_instance(desktop::App& app, const std::vector<std::string>&, const std::string&) {
  show_main_window(app);
}

bridge::CommandResult<bool> hide_to_tray(desktop::Window& window) {
  if (auto r = window.hide(); !r)
    return std::unexpected("No se pudo minimizar a la bandeja del sistema: " + r.error());
  return true;
}

bridge::CommandResult<bool> toggle_fullscreen(desktop::Window& window) {
  auto current = window.is_fullscreen();
  if (!current)
    return std::unexpected("No se pudo leer el estado de pantalla completa: " + current.error());
  if (auto r = window.set_fullscreen(!*current); !r)
    return std::unexpected("No se pudo cambiar el modo pantalla completa: " + r.error());
  return !*current;
}

}  // namespace brelvik::shell
