// The framework's own module commands ("plugin:MODULE|COMMAND") on Windows: the application, window
// and web-view queries and the window-state and autostart facilities. Positions and sizes are
// device pixels, as on Linux.
#include <functional>
#include <map>

#include "desktop/win32/win32_app.h"
#include "platform/wide_text.h"

namespace brelvik::desktop::win32 {
namespace {

using json = nlohmann::json;

// The desktop layer's own version, which the framework-version query reports.
constexpr const char* kDesktopLayerVersion = "1.0.0";

struct Call {
  Win32App& app;
  Win32Window& caller;
  const json& args;
};

using Body = std::function<Result<json>(Call&)>;

const json* arg(const Call& c, const char* key) {
  if (!c.args.is_object()) return nullptr;
  auto it = c.args.find(key);
  return it == c.args.end() ? nullptr : &*it;
}

// The window named by the "label" argument, or the caller's own window.
Result<Win32Window*> target(Call& c) {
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
    if ((*w)->hwnd() == nullptr) return std::unexpected(std::string("la ventana ya no existe"));
    return f(**w);
  };
}

json position(LONG x, LONG y) { return {{"x", x}, {"y", y}}; }
json size(LONG w, LONG h) { return {{"width", w}, {"height", h}}; }
LONG_PTR style(Win32Window& w) { return GetWindowLongPtrW(w.hwnd(), GWL_STYLE); }

Result<json> ok(Result<void> r) {
  if (!r) return std::unexpected(r.error());
  return json(nullptr);
}

Result<json> value(Result<bool> r) {
  if (!r) return std::unexpected(r.error());
  return *r;
}

std::uint32_t flags_arg(Call& c) {
  const json* f = arg(c, "flags");
  if (f && f->is_number_unsigned()) return static_cast<std::uint32_t>(f->get<std::uint64_t>() & 63);
  return bits(StateFlags::all);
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
    m["plugin:app|register_listener"] = [](Call&) -> Result<json> { return nullptr; };
    m["plugin:app|remove_listener"] = [](Call&) -> Result<json> { return nullptr; };

    // window queries
    m["plugin:window|get_all_windows"] = [](Call& c) -> Result<json> {
      json out = json::array();
      for (auto* w : c.app.windows()) out.push_back(std::string(w->label()));
      return out;
    };
    m["plugin:window|title"] = on_window([](Win32Window& w) -> Result<json> {
      std::wstring title(static_cast<std::size_t>(GetWindowTextLengthW(w.hwnd())) + 1, L'\0');
      title.resize(static_cast<std::size_t>(
          GetWindowTextW(w.hwnd(), title.data(), static_cast<int>(title.size()))));
      return platform::from_wide(title);
    });
    m["plugin:window|is_fullscreen"] =
        on_window([](Win32Window& w) -> Result<json> { return value(w.is_fullscreen()); });
    m["plugin:window|is_visible"] =
        on_window([](Win32Window& w) -> Result<json> { return value(w.is_visible()); });
    m["plugin:window|is_minimized"] =
        on_window([](Win32Window& w) -> Result<json> { return IsIconic(w.hwnd()) != FALSE; });
    m["plugin:window|is_maximized"] =
        on_window([](Win32Window& w) -> Result<json> { return IsZoomed(w.hwnd()) != FALSE; });
    m["plugin:window|is_focused"] =
        on_window([](Win32Window& w) -> Result<json> { return GetForegroundWindow() == w.hwnd(); });
    m["plugin:window|is_decorated"] = on_window(
        [](Win32Window& w) -> Result<json> { return (style(w) & WS_CAPTION) == WS_CAPTION; });
    m["plugin:window|is_resizable"] =
        on_window([](Win32Window& w) -> Result<json> { return (style(w) & WS_THICKFRAME) != 0; });
    m["plugin:window|is_maximizable"] =
        on_window([](Win32Window& w) -> Result<json> { return (style(w) & WS_MAXIMIZEBOX) != 0; });
    m["plugin:window|is_minimizable"] =
        on_window([](Win32Window& w) -> Result<json> { return (style(w) & WS_MINIMIZEBOX) != 0; });
    m["plugin:window|is_closable"] = on_window([](Win32Window& w) -> Result<json> {
      HMENU menu = GetSystemMenu(w.hwnd(), FALSE);
      return !menu || (GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) == 0;
    });
    m["plugin:window|is_enabled"] = on_window(
        [](Win32Window& w) -> Result<json> { return IsWindowEnabled(w.hwnd()) != FALSE; });
    m["plugin:window|is_always_on_top"] = on_window([](Win32Window& w) -> Result<json> {
      return (GetWindowLongPtrW(w.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    });
    m["plugin:window|scale_factor"] =
        on_window([](Win32Window& w) -> Result<json> { return w.scale(); });
    m["plugin:window|inner_position"] = on_window([](Win32Window& w) -> Result<json> {
      POINT p{0, 0};
      ClientToScreen(w.hwnd(), &p);
      return position(p.x, p.y);
    });
    m["plugin:window|outer_position"] = on_window([](Win32Window& w) -> Result<json> {
      RECT r{};
      GetWindowRect(w.hwnd(), &r);
      return position(r.left, r.top);
    });
    m["plugin:window|inner_size"] = on_window([](Win32Window& w) -> Result<json> {
      RECT r{};
      GetClientRect(w.hwnd(), &r);
      return size(r.right - r.left, r.bottom - r.top);
    });
    m["plugin:window|outer_size"] = on_window([](Win32Window& w) -> Result<json> {
      RECT r{};
      GetWindowRect(w.hwnd(), &r);
      return size(r.right - r.left, r.bottom - r.top);
    });
    m["plugin:window|theme"] = on_window([](Win32Window&) -> Result<json> {
      // The apps' light-or-dark choice of the user's personalisation settings.
      DWORD light = 1, bytes = sizeof light;
      RegGetValueW(HKEY_CURRENT_USER,
                   L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &bytes);
      return light == 0 ? "dark" : "light";
    });
    m["plugin:window|internal_toggle_maximize"] = on_window([](Win32Window& w) -> Result<json> {
      if ((style(w) & WS_THICKFRAME) == 0) return nullptr;
      ShowWindow(w.hwnd(), IsZoomed(w.hwnd()) ? SW_RESTORE : SW_MAXIMIZE);
      return nullptr;
    });

    // web view queries: each window holds exactly one web view with the window's label
    m["plugin:webview|get_all_webviews"] = [](Call& c) -> Result<json> {
      json out = json::array();
      for (auto* w : c.app.windows())
        out.push_back(
            {{"label", std::string(w->label())}, {"windowLabel", std::string(w->label())}});
      return out;
    };
    m["plugin:webview|webview_position"] =
        on_window([](Win32Window&) -> Result<json> { return position(0, 0); });
    m["plugin:webview|webview_size"] = on_window([](Win32Window& w) -> Result<json> {
      RECT r{};
      GetClientRect(w.hwnd(), &r);
      return size(r.right - r.left, r.bottom - r.top);
    });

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

bool Win32App::handle_module_command(Win32Window& caller, std::string_view key,
                                     const InvokeArgs& args, const ReplyChannel& reply) {
  static const json kEmpty = json::object();
  const json* a = std::get_if<json>(&args);
  Call call{*this, caller, a ? *a : kEmpty};
  const auto& t = table();
  auto it = t.find(key);
  if (it == t.end()) {
    if (!spec_.framework_version_command.empty() &&
        key == "plugin:app|" + spec_.framework_version_command) {
      reply.resolve(json(kDesktopLayerVersion).dump());
      return true;
    }
    return false;
  }
  auto r = it->second(call);
  if (r)
    reply.resolve(r->dump(-1, ' ', false, json::error_handler_t::replace));
  else
    reply.reject(r.error());
  return true;
}

}  // namespace brelvik::desktop::win32
