/*
 * Checks hiding to the tray, showing and toggling the main window, and quitting, against a fake
 * app that owns one fake window. The shell functions act on the fakes, and the tests read back the
 * recorded calls, flags and exit codes. The quit flag kept in the app's state links closing and
 * quitting: until exit_desktop_app sets it, a close request only hides the window.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "shell/app_quit_flag.h"
#include "shell/close_to_tray.h"
#include "shell/main_window.h"

namespace brelvik::shell {
namespace {

// A window whose operations can be made to fail, recording what was asked of it.
class FakeWindow : public desktop::Window {
 public:
  std::string_view label() const override { return "main"; }
  desktop::Result<void> show() override { return op("show", [&] { visible = true; }); }
  desktop::Result<void> hide() override { return op("hide", [&] { visible = false; }); }
  desktop::Result<void> unminimize() override { return op("unminimize", [] {}); }
  desktop::Result<void> set_focus() override { return op("focus", [] {}); }
  // Reads are not recorded and fail by their own switch, so a failed read and a failed change can
  // be tested apart.
  desktop::Result<bool> is_fullscreen() const override {
    if (fail_read) return std::unexpected(std::string("sin estado"));
    return fullscreen;
  }
  desktop::Result<void> set_fullscreen(bool on) override {
    return op("fullscreen", [&] { fullscreen = on; });
  }
  desktop::Result<bool> is_visible() const override { return visible; }
  desktop::Result<void> eval(std::string_view) override { return {}; }
  desktop::Result<void> navigate(std::string_view) override { return {}; }

  // Records the call before it can fail, so a refused step still shows in calls. f runs only on
  // success, so a failed operation leaves the state as it was.
  template <class F>
  desktop::Result<void> op(const char* name, F f) {
    calls.push_back(name);
    if (fail) return std::unexpected(std::string("fallo de ventana"));
    f();
    return {};
  }
  bool fail = false, fail_read = false, visible = true, fullscreen = false;
  std::vector<std::string> calls;
};

class FakeApp : public desktop::App {
 public:
  // The flag has to be in place before on_window_event or get_app_quit_flag looks it up.
  FakeApp() { state().manage(AppQuitFlag{}); }
  desktop::Window* get_window(std::string_view label) override {
    return has_window && label == "main" ? &window : nullptr;
  }
  void exit(int code) override { exit_codes.push_back(code); }
  desktop::AsyncRuntime& async_runtime() override { std::abort(); }
  FakeWindow window;
  bool has_window = true;
  std::vector<int> exit_codes;
};

TEST(CloseToTray, CloseHidesUntilTheQuitFlagIsSet) {
  FakeApp app;
  // A second round shows that cancelling one close does not use up the rule.
  for (int round = 0; round < 2; ++round) {
    desktop::WindowEvent close(desktop::WindowEventKind::close_requested);
    on_window_event(app, app.window, close);
    EXPECT_TRUE(close.close_prevented());
    EXPECT_FALSE(app.window.visible);
    app.window.visible = true;
  }
  // Other events are left alone.
  desktop::WindowEvent focus(desktop::WindowEventKind::focused);
  on_window_event(app, app.window, focus);
  // Two hides from the two rounds; the focus event added no call.
  EXPECT_EQ(app.window.calls.size(), 2u);

  // A failed hide is dropped; the close is still cancelled.
  app.window.fail = true;
  desktop::WindowEvent close(desktop::WindowEventKind::close_requested);
  on_window_event(app, app.window, close);
  EXPECT_TRUE(close.close_prevented());
  EXPECT_TRUE(app.window.visible);

  // A repeated quit reaches exit again with 0 and leaves the flag set.
  exit_desktop_app(app);
  exit_desktop_app(app);
  EXPECT_EQ(app.exit_codes, (std::vector<int>{0, 0}));
  EXPECT_TRUE(get_app_quit_flag(app).is_set());
  desktop::WindowEvent last(desktop::WindowEventKind::close_requested);
  on_window_event(app, app.window, last);
  EXPECT_FALSE(last.close_prevented());
}

TEST(MainWindow, ShowRunsEveryStepEvenWhenOneFails) {
  FakeApp app;
  app.window.fail = true;
  show_main_window(app);
  EXPECT_EQ(app.window.calls, (std::vector<std::string>{"show", "unminimize", "focus"}));
  app.window.calls.clear();
  on_second_instance(app, {"brelvik-print", "--autostart"}, "/tmp");
  // The three steps again: "--autostart" among the arguments does not keep the window hidden.
  EXPECT_EQ(app.window.calls.size(), 3u);
  app.has_window = false;
  show_main_window(app);  // nothing to show, nothing happens
}

TEST(MainWindow, WindowCommandsAnswerOrCarryTheFrameworkText) {
  FakeApp app;
  auto& w = app.window;
  EXPECT_EQ(toggle_fullscreen(w), true);
  // The answer is the new state, not a success mark: false here means fullscreen was left.
  EXPECT_EQ(toggle_fullscreen(w), false);
  EXPECT_FALSE(w.fullscreen);
  EXPECT_EQ(hide_to_tray(w), true);
  EXPECT_EQ(hide_to_tray(w), true);  // already hidden

  w.fail_read = true;
  EXPECT_EQ(toggle_fullscreen(w).error(),
            "No se pudo leer el estado de pantalla completa: sin estado");
  // The state is read before it is changed, so a read that still failed would hide the error of
  // the change.
  w.fail_read = false;
  w.fail = true;
  EXPECT_EQ(toggle_fullscreen(w).error(),
            "No se pudo cambiar el modo pantalla completa: fallo de ventana");
  EXPECT_EQ(hide_to_tray(w).error(),
            "No se pudo minimizar a la bandeja del sistema: fallo de ventana");
}

}  // namespace
}  // namespace brelvik::shell
