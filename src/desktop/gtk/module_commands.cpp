#include "desktop/gtk/module_commands.h"

#include <gtk/gtk.h>

#include "desktop/event_hub.h"
#include "desktop/gtk/gtk_app.h"
#include "desktop/module_commands.h"
#include "desktop/monitors.h"

namespace brelvik::desktop::gtk {

namespace {

using json = nlohmann::json;

template <class F>
ModuleBody on_gtk_window(F f) {
  return on_window_of<GtkAppWindow>(f);
}

int scale(GtkAppWindow& w) { return gtk_widget_get_scale_factor(GTK_WIDGET(w.gtk_window())); }

// GDK gives a monitor's geometry in logical pixels; the page gets device pixels.
std::optional<MonitorInfo> info_of(GdkMonitor* m) {
  if (!m) return std::nullopt;
  GdkRectangle r;
  gdk_monitor_get_geometry(m, &r);
  int f = gdk_monitor_get_scale_factor(m);
  const char* model = gdk_monitor_get_model(m);
  MonitorInfo info;
  if (model) info.name = model;
  info.x = r.x * f;
  info.y = r.y * f;
  info.width = r.width * f;
  info.height = r.height * f;
  info.scale_factor = f;
  return info;
}

std::vector<MonitorInfo> all_monitors() {
  GdkDisplay* d = gdk_display_get_default();
  std::vector<MonitorInfo> out;
  for (int i = 0; i < gdk_display_get_n_monitors(d); ++i)
    if (auto m = info_of(gdk_display_get_monitor(d, i))) out.push_back(*m);
  return out;
}

GdkMonitor* monitor_of(GtkAppWindow& w) {
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w.gtk_window()));
  GdkDisplay* d = gdk_display_get_default();
  if (gw) return gdk_display_get_monitor_at_window(d, gw);
  return gdk_display_get_primary_monitor(d);
}

const ModuleTable& table() {
  static const ModuleTable t = [] {
    ModuleTable m = common_module_commands(all_monitors);

    // window queries
    m["plugin:window|title"] = on_gtk_window([](GtkAppWindow& w) -> Result<json> {
      const char* t = gtk_window_get_title(w.gtk_window());
      return std::string(t ? t : "");
    });
    m["plugin:window|is_minimized"] =
        on_gtk_window([](GtkAppWindow& w) -> Result<json> { return w.is_minimized(); });
    m["plugin:window|is_maximized"] =
        on_gtk_window([](GtkAppWindow& w) -> Result<json> { return w.is_maximized(); });
    m["plugin:window|is_focused"] =
        on_gtk_window([](GtkAppWindow& w) -> Result<json> { return w.is_focused(); });
    m["plugin:window|is_decorated"] = on_gtk_window([](GtkAppWindow& w) -> Result<json> {
      return static_cast<bool>(gtk_window_get_decorated(w.gtk_window()));
    });
    m["plugin:window|is_resizable"] = on_gtk_window([](GtkAppWindow& w) -> Result<json> {
      return static_cast<bool>(gtk_window_get_resizable(w.gtk_window()));
    });
    m["plugin:window|is_maximizable"] = on_gtk_window([](GtkAppWindow& w) -> Result<json> {
      return static_cast<bool>(gtk_window_get_resizable(w.gtk_window()));
    });
    m["plugin:window|is_minimizable"] =
        on_gtk_window([](GtkAppWindow&) -> Result<json> { return true; });
    m["plugin:window|is_closable"] = on_gtk_window([](GtkAppWindow& w) -> Result<json> {
      return static_cast<bool>(gtk_window_get_deletable(w.gtk_window()));
    });
    m["plugin:window|is_enabled"] = on_gtk_window([](GtkAppWindow& w) -> Result<json> {
      return static_cast<bool>(gtk_widget_is_sensitive(GTK_WIDGET(w.gtk_window())));
    });
    m["plugin:window|is_always_on_top"] = on_gtk_window([](GtkAppWindow& w) -> Result<json> {
      GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w.gtk_window()));
      return gw && (gdk_window_get_state(gw) & GDK_WINDOW_STATE_ABOVE) != 0;
    });
    m["plugin:window|scale_factor"] = on_gtk_window(
        [](GtkAppWindow& w) -> Result<json> { return static_cast<double>(scale(w)); });
    m["plugin:window|inner_position"] = on_gtk_window([](GtkAppWindow& w) -> Result<json> {
      int x = 0, y = 0;
      if (GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w.gtk_window())))
        gdk_window_get_origin(gw, &x, &y);
      return position_json(x * scale(w), y * scale(w));
    });
    m["plugin:window|outer_position"] = on_gtk_window([](GtkAppWindow& w) -> Result<json> {
      int x = 0, y = 0;
      if (GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w.gtk_window()))) {
        GdkRectangle r;
        gdk_window_get_frame_extents(gw, &r);
        x = r.x;
        y = r.y;
      }
      return position_json(x * scale(w), y * scale(w));
    });
    m["plugin:window|inner_size"] = on_gtk_window([](GtkAppWindow& w) -> Result<json> {
      int width = 0, height = 0;
      gtk_window_get_size(w.gtk_window(), &width, &height);
      return size_json(width * scale(w), height * scale(w));
    });
    m["plugin:window|outer_size"] = on_gtk_window([](GtkAppWindow& w) -> Result<json> {
      int width = 0, height = 0;
      if (GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w.gtk_window()))) {
        GdkRectangle r;
        gdk_window_get_frame_extents(gw, &r);
        width = r.width;
        height = r.height;
      } else {
        gtk_window_get_size(w.gtk_window(), &width, &height);
      }
      return size_json(width * scale(w), height * scale(w));
    });
    m["plugin:window|theme"] = on_gtk_window([](GtkAppWindow&) -> Result<json> {
      gboolean dark = FALSE;
      g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
      return dark ? "dark" : "light";
    });
    m["plugin:window|internal_toggle_maximize"] =
        on_gtk_window([](GtkAppWindow& w) -> Result<json> {
          if (!gtk_window_get_resizable(w.gtk_window())) return nullptr;
          if (w.is_maximized())
            gtk_window_unmaximize(w.gtk_window());
          else
            gtk_window_maximize(w.gtk_window());
          return nullptr;
        });
    m["plugin:window|current_monitor"] = on_gtk_window(
        [](GtkAppWindow& w) -> Result<json> { return monitor_json(info_of(monitor_of(w))); });
    m["plugin:window|primary_monitor"] = [](ModuleCall&) -> Result<json> {
      GdkDisplay* d = gdk_display_get_default();
      GdkMonitor* m = gdk_display_get_primary_monitor(d);
      if (!m && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
      return monitor_json(info_of(m));
    };
    m["plugin:window|cursor_position"] = [](ModuleCall&) -> Result<json> {
      GdkDisplay* d = gdk_display_get_default();
      GdkSeat* seat = gdk_display_get_default_seat(d);
      GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
      int x = 0, y = 0;
      if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
      return position_json(x, y);
    };

    // web view queries
    m["plugin:webview|webview_size"] = on_gtk_window([](GtkAppWindow& w) -> Result<json> {
      GtkAllocation a;
      gtk_widget_get_allocation(GTK_WIDGET(w.webview()), &a);
      return size_json(a.width * scale(w), a.height * scale(w));
    });
    return m;
  }();
  return t;
}

}  // namespace

bool handle_module_command(GtkApp& app, GtkAppWindow& caller, std::string_view key,
                           const InvokeArgs& args, const ReplyChannel& reply) {
  ModuleBackendOf<GtkApp, GtkAppWindow> backend(app);
  return answer_module_command(table(), backend, caller, key, args, reply);
}

std::vector<std::string_view> offered_module_commands() {
  std::vector<std::string_view> out;
  for (const auto& [k, v] : table()) out.push_back(k);
  return out;
}

}  // namespace brelvik::desktop::gtk
