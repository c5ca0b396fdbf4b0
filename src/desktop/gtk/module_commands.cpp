#include "desktop/gtk/module_commands.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <map>

#include "desktop/event_hub.h"
#include "desktop/gtk/gtk_app.h"
#include "desktop/monitors.h"

namespace brelvik::desktop::gtk {

namespace {

using json = nlohmann::json;

// The desktop layer's own version, which the framework-version query reports.
constexpr const char* kDesktopLayerVersion = "1.0.0";

struct Call {
  GtkApp& app;
  GtkAppWindow& caller;
  const json& args;
};

using Body = std::function<Result<json>(Call&)>;

const json* arg(const Call& c, const char* key) {
  if (!c.args.is_object()) return nullptr;
  auto it = c.args.find(key);
  return it == c.args.end() ? nullptr : &*it;
}

// The window named by the "label" argument, or the caller's own window.
Result<GtkAppWindow*> target(Call& c) {
  const json* label = arg(c, "label");
  if (!label || label->is_null()) return &c.caller;
  if (!label->is_string()) return std::unexpected(std::string("label must be a string"));
  auto* w = c.app.find_window(label->get<std::string>());
  if (!w) return std::unexpected("window not found: " + label->get<std::string>());
  return w;
}

template <class F>
Body on_window(F f) {
  return [f](Call& c) -> Result<json> {
    auto w = target(c);
    if (!w) return std::unexpected(w.error());
    if (!(*w)->alive()) return std::unexpected(std::string("la ventana ya no existe"));
    return f(**w);
  };
}

json position(int x, int y) { return {{"x", x}, {"y", y}}; }
json size(int w, int h) { return {{"width", w}, {"height", h}}; }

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

std::uint32_t flags_arg(Call& c) {
  const json* f = arg(c, "flags");
  if (f && f->is_number_unsigned()) return static_cast<std::uint32_t>(f->get<std::uint64_t>() & 63);
  return bits(StateFlags::all);
}

Result<json> ok(Result<void> r) {
  if (!r) return std::unexpected(r.error());
  return json(nullptr);
}

const std::map<std::string, Body, std::less<>>& table() {
  static const std::map<std::string, Body, std::less<>> t = [] {
    std::map<std::string, Body, std::less<>> m;
    // app
    m["plugin:app|version"] = [](Call& c) -> Result<json> { return c.app.spec().version; };
    m["plugin:app|name"] = [](Call& c) -> Result<json> { return c.app.spec().product_name; };
    m["plugin:app|identifier"] = [](Call& c) -> Result<json> { return c.app.spec().identifier; };
    m["plugin:app|bundle_type"] = [](Call&) -> Result<json> { return nullptr; };
    m["plugin:app|supports_multiple_windows"] = [](Call&) -> Result<json> { return true; };
    // Application-level listeners are page events like any other.
    m["plugin:app|register_listener"] = [](Call&) -> Result<json> { return nullptr; };
    m["plugin:app|remove_listener"] = [](Call&) -> Result<json> { return nullptr; };

    // window queries
    m["plugin:window|get_all_windows"] = [](Call& c) -> Result<json> {
      json out = json::array();
      for (auto* w : c.app.windows()) out.push_back(std::string(w->label()));
      return out;
    };
    m["plugin:window|title"] = on_window([](GtkAppWindow& w) -> Result<json> {
      const char* t = gtk_window_get_title(w.gtk_window());
      return std::string(t ? t : "");
    });
    m["plugin:window|is_fullscreen"] = on_window([](GtkAppWindow& w) -> Result<json> {
      auto r = w.is_fullscreen();
      if (!r) return std::unexpected(r.error());
      return *r;
    });
    m["plugin:window|is_visible"] = on_window([](GtkAppWindow& w) -> Result<json> {
      auto r = w.is_visible();
      if (!r) return std::unexpected(r.error());
      return *r;
    });
    m["plugin:window|is_minimized"] =
        on_window([](GtkAppWindow& w) -> Result<json> { return w.is_minimized(); });
    m["plugin:window|is_maximized"] =
        on_window([](GtkAppWindow& w) -> Result<json> { return w.is_maximized(); });
    m["plugin:window|is_focused"] =
        on_window([](GtkAppWindow& w) -> Result<json> { return w.is_focused(); });
    m["plugin:window|is_decorated"] = on_window([](GtkAppWindow& w) -> Result<json> {
      return static_cast<bool>(gtk_window_get_decorated(w.gtk_window()));
    });
    m["plugin:window|is_resizable"] = on_window([](GtkAppWindow& w) -> Result<json> {
      return static_cast<bool>(gtk_window_get_resizable(w.gtk_window()));
    });
    m["plugin:window|is_maximizable"] = on_window([](GtkAppWindow& w) -> Result<json> {
      return static_cast<bool>(gtk_window_get_resizable(w.gtk_window()));
    });
    m["plugin:window|is_minimizable"] =
        on_window([](GtkAppWindow&) -> Result<json> { return true; });
    m["plugin:window|is_closable"] = on_window([](GtkAppWindow& w) -> Result<json> {
      return static_cast<bool>(gtk_window_get_deletable(w.gtk_window()));
    });
    m["plugin:window|is_enabled"] = on_window([](GtkAppWindow& w) -> Result<json> {
      return static_cast<bool>(gtk_widget_is_sensitive(GTK_WIDGET(w.gtk_window())));
    });
    m["plugin:window|is_always_on_top"] = on_window([](GtkAppWindow& w) -> Result<json> {
      GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w.gtk_window()));
      return gw && (gdk_window_get_state(gw) & GDK_WINDOW_STATE_ABOVE) != 0;
    });
    m["plugin:window|scale_factor"] =
        on_window([](GtkAppWindow& w) -> Result<json> { return static_cast<double>(scale(w)); });
    m["plugin:window|inner_position"] = on_window([](GtkAppWindow& w) -> Result<json> {
      int x = 0, y = 0;
      if (GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w.gtk_window())))
        gdk_window_get_origin(gw, &x, &y);
      return position(x * scale(w), y * scale(w));
    });
    m["plugin:window|outer_position"] = on_window([](GtkAppWindow& w) -> Result<json> {
      int x = 0, y = 0;
      if (GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w.gtk_window()))) {
        GdkRectangle r;
        gdk_window_get_frame_extents(gw, &r);
        x = r.x;
        y = r.y;
      }
      return position(x * scale(w), y * scale(w));
    });
    m["plugin:window|inner_size"] = on_window([](GtkAppWindow& w) -> Result<json> {
      int width = 0, height = 0;
      gtk_window_get_size(w.gtk_window(), &width, &height);
      return size(width * scale(w), height * scale(w));
    });
    m["plugin:window|outer_size"] = on_window([](GtkAppWindow& w) -> Result<json> {
      int width = 0, height = 0;
      if (GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w.gtk_window()))) {
        GdkRectangle r;
        gdk_window_get_frame_extents(gw, &r);
        width = r.width;
        height = r.height;
      } else {
        gtk_window_get_size(w.gtk_window(), &width, &height);
      }
      return size(width * scale(w), height * scale(w));
    });
    m["plugin:window|theme"] = on_window([](GtkAppWindow&) -> Result<json> {
      gboolean dark = FALSE;
      g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
      return dark ? "dark" : "light";
    });
    m["plugin:window|internal_toggle_maximize"] = on_window([](GtkAppWindow& w) -> Result<json> {
      if (!gtk_window_get_resizable(w.gtk_window())) return nullptr;
      if (w.is_maximized())
        gtk_window_unmaximize(w.gtk_window());
      else
        gtk_window_maximize(w.gtk_window());
      return nullptr;
    });
    m["plugin:window|current_monitor"] = on_window(
        [](GtkAppWindow& w) -> Result<json> { return monitor_json(info_of(monitor_of(w))); });
    m["plugin:window|primary_monitor"] = [](Call&) -> Result<json> {
      GdkDisplay* d = gdk_display_get_default();
      GdkMonitor* m = gdk_display_get_primary_monitor(d);
      if (!m && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
      return monitor_json(info_of(m));
    };
    m["plugin:window|available_monitors"] = [](Call&) -> Result<json> {
      return monitors_json(all_monitors());
    };
    m["plugin:window|monitor_from_point"] = [](Call& c) -> Result<json> {
      return monitor_from_point(all_monitors(), c.args);
    };
    m["plugin:window|cursor_position"] = [](Call&) -> Result<json> {
      GdkDisplay* d = gdk_display_get_default();
      GdkSeat* seat = gdk_display_get_default_seat(d);
      GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
      int x = 0, y = 0;
      if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
      return position(x, y);
    };

    // web view queries: each window holds exactly one web view with the window's label
    m["plugin:webview|get_all_webviews"] = [](Call& c) -> Result<json> {
      json out = json::array();
      for (auto* w : c.app.windows())
        out.push_back(
            {{"label", std::string(w->label())}, {"windowLabel", std::string(w->label())}});
      return out;
    };
    m["plugin:webview|webview_position"] =
        on_window([](GtkAppWindow&) -> Result<json> { return position(0, 0); });
    m["plugin:webview|webview_size"] = on_window([](GtkAppWindow& w) -> Result<json> {
      GtkAllocation a;
      gtk_widget_get_allocation(GTK_WIDGET(w.webview()), &a);
      return size(a.width * scale(w), a.height * scale(w));
    });

    // events
    m["plugin:event|listen"] = [](Call& c) { return c.app.events().listen(c.caller, c.args); };
    m["plugin:event|unlisten"] = [](Call& c) { return c.app.events().unlisten(c.caller, c.args); };
    m["plugin:event|emit"] = [](Call& c) { return c.app.events().emit(c.args); };
    m["plugin:event|emit_to"] = [](Call& c) { return c.app.events().emit_to(c.args); };

    // window state
    m["plugin:window-state|filename"] = [](Call& c) -> Result<json> {
      auto* cfg = c.app.window_state_config();
      if (!cfg) return std::unexpected(std::string("el estado de las ventanas no está activo"));
      return cfg->filename;
    };
    m["plugin:window-state|save_window_state"] = [](Call& c) -> Result<json> {
      return ok(c.app.save_window_state(flags_arg(c)));
    };
    m["plugin:window-state|restore_state"] = [](Call& c) -> Result<json> {
      if (!c.app.window_state_config())
        return std::unexpected(std::string("el estado de las ventanas no está activo"));
      auto w = target(c);
      if (!w) return std::unexpected(w.error());
      return ok(c.app.restore_window_state(**w, flags_arg(c)));
    };

    // autostart
    m["plugin:autostart|is_enabled"] = [](Call& c) -> Result<json> {
      auto* a = c.app.autostart();
      if (!a) return std::unexpected(std::string("el inicio automático no está activo"));
      auto r = a->is_enabled();
      if (!r) return std::unexpected(r.error());
      return *r;
    };
    m["plugin:autostart|enable"] = [](Call& c) -> Result<json> {
      auto* a = c.app.autostart();
      if (!a) return std::unexpected(std::string("el inicio automático no está activo"));
      return ok(a->enable());
    };
    m["plugin:autostart|disable"] = [](Call& c) -> Result<json> {
      auto* a = c.app.autostart();
      if (!a) return std::unexpected(std::string("el inicio automático no está activo"));
      return ok(a->disable());
    };
    return m;
  }();
  return t;
}

}  // namespace

bool handle_module_command(GtkApp& app, GtkAppWindow& caller, std::string_view key,
                           const InvokeArgs& args, const ReplyChannel& reply) {
  static const json kEmpty = json::object();
  const json* a = std::get_if<json>(&args);
  Call call{app, caller, a ? *a : kEmpty};
  const Body* body = nullptr;
  const auto& t = table();
  if (auto it = t.find(key); it != t.end()) {
    body = &it->second;
  } else if (!app.spec().framework_version_command.empty() &&
             key == "plugin:app|" + app.spec().framework_version_command) {
    reply.resolve(json(kDesktopLayerVersion).dump());
    return true;
  }
  if (!body) return false;
  auto r = (*body)(call);
  if (r)
    reply.resolve(r->dump(-1, ' ', false, json::error_handler_t::replace));
  else
    reply.reject(r.error());
  return true;
}

std::vector<std::string_view> offered_module_commands() {
  std::vector<std::string_view> out;
  for (const auto& [k, v] : table()) out.push_back(k);
  return out;
}

}  // namespace brelvik::desktop::gtk
