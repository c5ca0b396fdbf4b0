#include "desktop/gtk/gtk_window.h"

#include <cmath>

#include <gdk/gdkx.h>

#include "desktop/gtk/gtk_app.h"

namespace brelvik::desktop::gtk {

namespace {
int px(double v) { return static_cast<int>(std::lround(v)); }
}  // namespace

GtkAppWindow::GtkAppWindow(GtkApp& app, const WindowSpec& spec, WebKitWebView* webview)
    : app_(app), label_(spec.label), webview_(webview) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  g_object_ref_sink(window_);
  gtk_window_set_title(window_, spec.title.c_str());
  // The context's default icon stands for the program in the window list and task switcher.
  if (const platform::RgbaImage* icon = app.default_window_icon();
      icon && icon->width > 0 && icon->height > 0 &&
      icon->rgba.size() == std::size_t(icon->width) * icon->height * 4) {
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_data(icon->rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, int(icon->width),
                                 int(icon->height), int(icon->width * 4), nullptr, nullptr);
    if (pixbuf) {
      gtk_window_set_icon(window_, pixbuf);  // GTK keeps its own reference
      g_object_unref(pixbuf);
    }
  }
  gtk_window_set_default_size(window_, px(spec.width), px(spec.height));
  GdkGeometry geom{};
  int hints = 0;
  if (spec.min_width || spec.min_height) {
    geom.min_width = spec.min_width ? px(*spec.min_width) : 0;
    geom.min_height = spec.min_height ? px(*spec.min_height) : 0;
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (spec.max_width || spec.max_height) {
    geom.max_width = spec.max_width ? px(*spec.max_width) : G_MAXINT16;
    geom.max_height = spec.max_height ? px(*spec.max_height) : G_MAXINT16;
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints) gtk_window_set_geometry_hints(window_, nullptr, &geom, GdkWindowHints(hints));
  gtk_window_set_resizable(window_, spec.resizable);
  gtk_window_set_decorated(window_, spec.decorations);
  gtk_window_set_deletable(window_, spec.closable);
  gtk_window_set_keep_above(window_, spec.always_on_top);
  gtk_window_set_keep_below(window_, spec.always_on_bottom);
  if (spec.visible_on_all_workspaces) gtk_window_stick(window_);
  gtk_window_set_skip_taskbar_hint(window_, spec.skip_taskbar);
  gtk_window_set_accept_focus(window_, spec.focusable);
  gtk_window_set_focus_on_map(window_, spec.focus);
  if (spec.center) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  if (spec.x && spec.y) gtk_window_move(window_, px(*spec.x), px(*spec.y));
  if (spec.maximized) gtk_window_maximize(window_);
  if (spec.fullscreen) {
    gtk_window_fullscreen(window_);
    fullscreen_ = true;
  }
  normal_w_ = last_w_ = px(spec.width);
  normal_h_ = last_h_ = px(spec.height);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(webview_));
  gtk_widget_show(GTK_WIDGET(webview_));

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
}

GtkAppWindow::~GtkAppWindow() { destroy(); }

void GtkAppWindow::destroy() {
  if (!window_) return;
  GtkWindow* w = window_;
  g_signal_handlers_disconnect_by_data(w, this);
  window_ = nullptr;
  webview_ = nullptr;
  gtk_widget_destroy(GTK_WIDGET(w));
  g_object_unref(w);
}

Result<void> GtkAppWindow::check_alive() const {
  if (!window_) return std::unexpected(std::string("la ventana ya no existe"));
  return {};
}

Result<void> GtkAppWindow::show() {
  if (auto r = check_alive(); !r) return r;
  if (!gtk_widget_get_visible(GTK_WIDGET(window_))) {
    if (hidden_position_known_) gtk_window_move(window_, hidden_x_, hidden_y_);
    gtk_widget_show(GTK_WIDGET(window_));
  }
  return {};
}

Result<void> GtkAppWindow::hide() {
  if (auto r = check_alive(); !r) return r;
  if (gtk_widget_get_visible(GTK_WIDGET(window_))) {
    gtk_window_get_position(window_, &hidden_x_, &hidden_y_);
    hidden_position_known_ = true;
    gtk_widget_hide(GTK_WIDGET(window_));
  }
  return {};
}

Result<void> GtkAppWindow::unminimize() {
  if (auto r = check_alive(); !r) return r;
  gtk_window_deiconify(window_);
  return {};
}

Result<void> GtkAppWindow::set_focus() {
  if (auto r = check_alive(); !r) return r;
  // The hand-over from a second start carries no user event time; the window manager must not
  // treat the request as older than the last user action.
  guint32 time = GDK_CURRENT_TIME;
  if (auto* gdk = gtk_widget_get_window(GTK_WIDGET(window_)))
    if (GDK_IS_X11_WINDOW(gdk)) time = gdk_x11_get_server_time(gdk);
  gtk_window_present_with_time(window_, time);
  return {};
}

Result<bool> GtkAppWindow::is_fullscreen() const {
  if (auto r = check_alive(); !r) return std::unexpected(r.error());
  return fullscreen_;
}

Result<void> GtkAppWindow::set_fullscreen(bool fullscreen) {
  if (auto r = check_alive(); !r) return r;
  if (fullscreen) {
    gtk_window_fullscreen(window_);
  } else {
    gtk_window_unfullscreen(window_);
  }
  fullscreen_ = fullscreen;
  return {};
}

Result<bool> GtkAppWindow::is_visible() const {
  if (auto r = check_alive(); !r) return std::unexpected(r.error());
  return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(window_)));
}

Result<void> GtkAppWindow::eval(std::string_view script) {
  if (auto r = check_alive(); !r) return r;
  webkit_web_view_evaluate_javascript(webview_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
  return {};
}

Result<void> GtkAppWindow::navigate(std::string_view url) {
  if (auto r = check_alive(); !r) return r;
  webkit_web_view_load_uri(webview_, navigation_target(url).c_str());
  return {};
}

void GtkAppWindow::record_normal_geometry() {
  if (!window_) return;
  gtk_window_get_position(window_, &last_x_, &last_y_);
  gtk_window_get_size(window_, &last_w_, &last_h_);
  if (!(state_ &
        (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_ICONIFIED)) &&
      !fullscreen_) {
    normal_x_ = last_x_;
    normal_y_ = last_y_;
    normal_w_ = last_w_;
    normal_h_ = last_h_;
  }
}

WindowStateRecord GtkAppWindow::capture_state() const {
  WindowStateRecord r;
  r.width = static_cast<std::uint32_t>(std::max(normal_w_, 0));
  r.height = static_cast<std::uint32_t>(std::max(normal_h_, 0));
  r.x = last_x_;
  r.y = last_y_;
  r.prev_x = normal_x_;
  r.prev_y = normal_y_;
  r.maximized = is_maximized();
  r.fullscreen = fullscreen_;
  if (window_) {
    r.visible = gtk_widget_get_visible(GTK_WIDGET(window_));
    r.decorated = gtk_window_get_decorated(window_);
  }
  return r;
}

void GtkAppWindow::apply_state(const WindowStateRecord& r, std::uint32_t flags) {
  if (!window_) return;
  if (has(flags, StateFlags::decorations)) gtk_window_set_decorated(window_, r.decorated);
  if (has(flags, StateFlags::size) && r.width > 0 && r.height > 0) {
    gtk_window_resize(window_, static_cast<int>(r.width), static_cast<int>(r.height));
    normal_w_ = last_w_ = static_cast<int>(r.width);
    normal_h_ = last_h_ = static_cast<int>(r.height);
  }
  if (has(flags, StateFlags::position)) {
    // The normal-state position, so a maximized window un-maximizes back where it was.
    gtk_window_move(window_, r.prev_x, r.prev_y);
    normal_x_ = last_x_ = r.prev_x;
    normal_y_ = last_y_ = r.prev_y;
  }
  if (has(flags, StateFlags::maximized)) {
    if (r.maximized)
      gtk_window_maximize(window_);
    else
      gtk_window_unmaximize(window_);
  }
  if (has(flags, StateFlags::fullscreen)) (void)set_fullscreen(r.fullscreen);
  if (has(flags, StateFlags::visible) && r.visible) {
    (void)show();
    (void)set_focus();
  }
}

gboolean GtkAppWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<GtkAppWindow*>(self);
  WindowEvent ev(WindowEventKind::close_requested);
  w->app_.dispatch_window_event(*w, ev);
  return ev.close_prevented() ? TRUE : FALSE;
}

void GtkAppWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* w = static_cast<GtkAppWindow*>(self);
  if (!w->window_) return;
  GtkWindow* gw = w->window_;
  w->app_.window_destroyed(*w);
  g_signal_handlers_disconnect_by_data(gw, w);
  w->window_ = nullptr;
  w->webview_ = nullptr;
  WindowEvent ev(WindowEventKind::destroyed);
  w->app_.dispatch_window_event(*w, ev);
  g_object_unref(gw);
}

gboolean GtkAppWindow::on_state(GtkWidget*, GdkEventWindowState* e, gpointer self) {
  auto* w = static_cast<GtkAppWindow*>(self);
  w->state_ = e->new_window_state;
  if (e->changed_mask & GDK_WINDOW_STATE_FULLSCREEN)
    w->fullscreen_ = (e->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

gboolean GtkAppWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) {
  auto* w = static_cast<GtkAppWindow*>(self);
  int ox = w->last_x_, oy = w->last_y_, ow = w->last_w_, oh = w->last_h_;
  w->record_normal_geometry();
  if (w->last_x_ != ox || w->last_y_ != oy) {
    WindowEvent ev(WindowEventKind::moved);
    w->app_.dispatch_window_event(*w, ev);
  }
  if (w->window_ && (w->last_w_ != ow || w->last_h_ != oh)) {
    WindowEvent ev(WindowEventKind::resized);
    w->app_.dispatch_window_event(*w, ev);
  }
  return FALSE;
}

gboolean GtkAppWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<GtkAppWindow*>(self);
  w->focused_ = true;
  WindowEvent ev(WindowEventKind::focused);
  w->app_.dispatch_window_event(*w, ev);
  return FALSE;
}

gboolean GtkAppWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<GtkAppWindow*>(self);
  w->focused_ = false;
  WindowEvent ev(WindowEventKind::unfocused);
  w->app_.dispatch_window_event(*w, ev);
  return FALSE;
}

}  // namespace brelvik::desktop::gtk
