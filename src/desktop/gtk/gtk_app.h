#pragma once
// The GTK application: event loop, windows, web context, script bridge and facilities.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/app.h"
#include "desktop/app_builder.h"
#include "desktop/gtk/gtk_tray.h"
#include "desktop/gtk/gtk_window.h"
#include "desktop/gtk/xdg_autostart.h"
#include "desktop/launch_plan.h"
#include "desktop/window_state.h"

namespace brelvik::desktop {
class EventHub;
}

namespace brelvik::desktop::gtk {

class GtkApp final : public App {
 public:
  GtkApp(AppBuilder builder, LaunchSpec spec);
  ~GtkApp() override;

  Window* get_window(std::string_view label) override;
  void exit(int code) override;
  AsyncRuntime& async_runtime() override { return *runtime_; }
  Autostart* autostart() override { return autostart_ ? autostart_.get() : nullptr; }
  Result<void> build_tray(TrayIconSpec spec) override;
  const platform::RgbaImage* default_window_icon() const override {
    return spec_.default_window_icon ? &*spec_.default_window_icon : nullptr;
  }

  // Registers with the session bus (a second start hands over here) and runs the loop.
  std::expected<int, RunError> run(int argc, char** argv);

  // Called by the windows.
  void dispatch_window_event(GtkAppWindow& window, WindowEvent& event);
  void window_destroyed(GtkAppWindow& window);
  // The script bridge's entry for one message from a window's relay.
  void handle_message(GtkAppWindow& window, JSCValue* value, WebKitScriptMessageReply* reply);

  const LaunchSpec& spec() const { return spec_; }
  const std::string& invoke_key() const { return invoke_key_; }
  std::vector<GtkAppWindow*> windows();
  GtkAppWindow* find_window(std::string_view label);
  EventHub& events() { return *events_; }

  // Window-state facility (null config when it was not registered).
  const WindowStateConfig* window_state_config() const {
    return window_state_ ? &*window_state_ : nullptr;
  }
  std::string window_state_path() const;
  Result<void> save_window_state(std::uint32_t flags);
  Result<void> restore_window_state(GtkAppWindow& window, std::uint32_t flags);

 private:
  static int on_command_line(GApplication*, GApplicationCommandLine*, gpointer self);
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  void start();
  void create_window(const WindowSpec& spec);
  WebKitWebContext* web_context();
  void finish_exit();

  AppBuilder builder_;
  LaunchSpec spec_;
  std::string invoke_key_;
  std::unique_ptr<AsyncRuntime> runtime_;
  std::unique_ptr<XdgAutostart> autostart_;
  std::optional<WindowStateConfig> window_state_;
  std::unique_ptr<EventHub> events_;
  SecondInstanceCallback second_instance_;
  GtkApplication* gapp_ = nullptr;
  WebKitWebContext* web_context_ = nullptr;
  std::vector<std::unique_ptr<GtkAppWindow>> windows_;
  std::unique_ptr<GtkTray> tray_;
  // States of windows already destroyed, written with the others at exit.
  WindowStateMap closed_states_;
  bool started_ = false;
  bool exiting_ = false;
  bool software_rendering_ = false;
  int exit_code_ = 0;
  std::optional<RunError> run_error_;
};

}  // namespace brelvik::desktop::gtk
