#include "shell/close_to_tray.h"

#include "shell/app_quit_flag.h"

namespace brelvik::shell {

void on_window_event(desktop::App& app, desktop::Window& window, desktop::WindowEvent& event) {
  if (event.kind() != desktop::WindowEventKind::close_requested) return;
  if (get_app_quit_flag(app).is_set()) return;
  event.prevent_close();
  // A failed hide leaves the window open; nothing to report to anyone.
  (void)window.hide();
}

void exit_desktop_app(desktop::App& app) {
  get_app_quit_flag(app).set();
  app.exit(0);
}

}  // namespace brelvik::shell
