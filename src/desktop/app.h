#pragma once
// The application handle: what command bodies and shell handlers may ask of the running app.
#include <string>
#include <string_view>

#include "context/application_config.h"
#include "desktop/async_runtime.h"
#include "desktop/autostart.h"
#include "desktop/managed_state.h"
#include "desktop/tray.h"
#include "desktop/window.h"

namespace brelvik::desktop {

class App {
 public:
  virtual ~App() = default;
  // The window with this label, or null.
  virtual Window* get_window(std::string_view label) = 0;
  // Ends the event loop; the process exits with code once the loop has returned. Callable from
  // any thread.
  virtual void exit(int code) = 0;
  virtual AsyncRuntime& async_runtime() = 0;
  // The autostart facility, or null when it was not registered.
  virtual Autostart* autostart() { return nullptr; }
  // Builds the tray icon and its menu, kept until the application exits. One tray per
  // application; a backend without a tray fails.
  virtual Result<void> build_tray(TrayIconSpec spec) {
    (void)spec;
    return std::unexpected(std::string("no hay bandeja del sistema en esta plataforma"));
  }
  // The application's default window icon, or null when it has none.
  virtual const platform::RgbaImage* default_window_icon() const { return nullptr; }
  // The origin at which the embedded assets are served, e.g. for the launcher address.
  std::string_view local_origin() const { return context::kLocalOrigin; }
  ManagedState& state() { return state_; }

 private:
  ManagedState state_;
};

}  // namespace brelvik::desktop
