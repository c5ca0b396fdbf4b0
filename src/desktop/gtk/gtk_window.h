#pragma once
// A top-level GTK window holding one web view.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "desktop/launch_plan.h"
#include "desktop/window.h"
#include "desktop/window_state.h"

namespace brelvik::desktop::gtk {

class GtkApp;

class GtkAppWindow final : public Window {
 public:
  GtkAppWindow(GtkApp& app, const WindowSpec& spec, WebKitWebView* webview);
  ~GtkAppWindow() override;

  std::string_view label() const override { return label_; }
  Result<void> show() override;
  Result<void> hide() override;
  Result<void> unminimize() override;
  Result<void> set_focus() override;
  Result<bool> is_fullscreen() const override;
  Result<void> set_fullscreen(bool fullscreen) override;
  Result<bool> is_visible() const override;
  Result<void> eval(std::string_view script) override;
  Result<void> navigate(std::string_view url) override;

  GtkApp& app() const { return app_; }
  bool alive() const { return window_ != nullptr; }
  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* webview() const { return webview_; }
  bool is_maximized() const { return (state_ & GDK_WINDOW_STATE_MAXIMIZED) != 0; }
  bool is_minimized() const { return (state_ & GDK_WINDOW_STATE_ICONIFIED) != 0; }
  bool is_focused() const { return focused_; }

  // Saved placement: what the window looks like now, and applying a saved record.
  WindowStateRecord capture_state() const;
  void apply_state(const WindowStateRecord& record, std::uint32_t flags);
  // Destroys the GTK window without asking the handlers (the application is exiting).
  void destroy();

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_state(GtkWidget*, GdkEventWindowState*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  Result<void> check_alive() const;
  void record_normal_geometry();

  GtkApp& app_;
  std::string label_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* webview_ = nullptr;
  GdkWindowState state_ = GdkWindowState(0);
  // The full-screen state last asked for: the window manager confirms it later, and two quick
  // toggles must see the first one.
  bool fullscreen_ = false;
  bool focused_ = false;
  // Geometry while neither maximized nor in full screen.
  int normal_x_ = 0, normal_y_ = 0, normal_w_ = 0, normal_h_ = 0;
  int last_x_ = 0, last_y_ = 0, last_w_ = 0, last_h_ = 0;
  // Where a hidden window was, so showing it again puts it back.
  bool hidden_position_known_ = false;
  int hidden_x_ = 0, hidden_y_ = 0;
};

}  // namespace brelvik::desktop::gtk
