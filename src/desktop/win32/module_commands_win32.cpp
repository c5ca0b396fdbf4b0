// The framework's own module commands on Windows: the window, web-view, monitor and cursor
// queries that ask the system, beside the commands common to every backend. Positions and sizes
// are device pixels, as on Linux.
#include "desktop/module_commands.h"
#include "desktop/monitors.h"
#include "desktop/win32/win32_app.h"
#include "desktop/win32/win32_screen.h"
#include "platform/wide_text.h"

namespace brelvik::desktop::win32 {
namespace {

using json = nlohmann::json;

template <class F>
ModuleBody on_win32_window(F f) {
  return on_window_of<Win32Window>(f);
}

LONG_PTR style(Win32Window& w) { return GetWindowLongPtrW(w.hwnd(), GWL_STYLE); }

json client_size(Win32Window& w) {
  RECT r{};
  GetClientRect(w.hwnd(), &r);
  return size_json(r.right - r.left, r.bottom - r.top);
}

const ModuleTable& table() {
  static const ModuleTable t = [] {
    ModuleTable m = common_module_commands(all_monitors);

    // window queries
    m["plugin:window|title"] = on_win32_window([](Win32Window& w) -> Result<json> {
      std::wstring title(static_cast<std::size_t>(GetWindowTextLengthW(w.hwnd())) + 1, L'\0');
      title.resize(static_cast<std::size_t>(
          GetWindowTextW(w.hwnd(), title.data(), static_cast<int>(title.size()))));
      return platform::from_wide(title);
    });
    m["plugin:window|is_minimized"] =
        on_win32_window([](Win32Window& w) -> Result<json> { return IsIconic(w.hwnd()) != FALSE; });
    m["plugin:window|is_maximized"] =
        on_win32_window([](Win32Window& w) -> Result<json> { return IsZoomed(w.hwnd()) != FALSE; });
    m["plugin:window|is_focused"] = on_win32_window(
        [](Win32Window& w) -> Result<json> { return GetForegroundWindow() == w.hwnd(); });
    m["plugin:window|is_decorated"] = on_win32_window(
        [](Win32Window& w) -> Result<json> { return (style(w) & WS_CAPTION) == WS_CAPTION; });
    m["plugin:window|is_resizable"] = on_win32_window(
        [](Win32Window& w) -> Result<json> { return (style(w) & WS_THICKFRAME) != 0; });
    m["plugin:window|is_maximizable"] = on_win32_window(
        [](Win32Window& w) -> Result<json> { return (style(w) & WS_MAXIMIZEBOX) != 0; });
    m["plugin:window|is_minimizable"] = on_win32_window(
        [](Win32Window& w) -> Result<json> { return (style(w) & WS_MINIMIZEBOX) != 0; });
    m["plugin:window|is_closable"] = on_win32_window([](Win32Window& w) -> Result<json> {
      HMENU menu = GetSystemMenu(w.hwnd(), FALSE);
      return !menu || (GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) == 0;
    });
    m["plugin:window|is_enabled"] = on_win32_window(
        [](Win32Window& w) -> Result<json> { return IsWindowEnabled(w.hwnd()) != FALSE; });
    m["plugin:window|is_always_on_top"] = on_win32_window([](Win32Window& w) -> Result<json> {
      return (GetWindowLongPtrW(w.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    });
    m["plugin:window|scale_factor"] =
        on_win32_window([](Win32Window& w) -> Result<json> { return w.scale(); });
    m["plugin:window|inner_position"] = on_win32_window([](Win32Window& w) -> Result<json> {
      POINT p{0, 0};
      ClientToScreen(w.hwnd(), &p);
      return position_json(p.x, p.y);
    });
    m["plugin:window|outer_position"] = on_win32_window([](Win32Window& w) -> Result<json> {
      RECT r{};
      GetWindowRect(w.hwnd(), &r);
      return position_json(r.left, r.top);
    });
    m["plugin:window|inner_size"] = on_win32_window(client_size);
    m["plugin:window|outer_size"] = on_win32_window([](Win32Window& w) -> Result<json> {
      RECT r{};
      GetWindowRect(w.hwnd(), &r);
      return size_json(r.right - r.left, r.bottom - r.top);
    });
    m["plugin:window|theme"] = on_win32_window([](Win32Window&) -> Result<json> {
      // The apps' light-or-dark choice of the user's personalisation settings.
      DWORD light = 1, bytes = sizeof light;
      RegGetValueW(HKEY_CURRENT_USER,
                   L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &bytes);
      return light == 0 ? "dark" : "light";
    });
    m["plugin:window|internal_toggle_maximize"] =
        on_win32_window([](Win32Window& w) -> Result<json> {
          if ((style(w) & WS_THICKFRAME) == 0) return nullptr;
          ShowWindow(w.hwnd(), IsZoomed(w.hwnd()) ? SW_RESTORE : SW_MAXIMIZE);
          return nullptr;
        });
    m["plugin:window|current_monitor"] = on_win32_window(
        [](Win32Window& w) -> Result<json> { return monitor_json(monitor_of(w.hwnd())); });
    m["plugin:window|primary_monitor"] = [](ModuleCall&) -> Result<json> {
      return monitor_json(primary_monitor());
    };
    m["plugin:window|cursor_position"] = [](ModuleCall&) { return cursor_position(); };

    // web view queries: the web view fills the client area
    m["plugin:webview|webview_size"] = on_win32_window(client_size);
    return m;
  }();
  return t;
}

}  // namespace

bool Win32App::handle_module_command(Win32Window& caller, std::string_view key,
                                     const InvokeArgs& args, const ReplyChannel& reply) {
  ModuleBackendOf<Win32App, Win32Window> backend(*this);
  return answer_module_command(table(), backend, caller, key, args, reply);
}

}  // namespace brelvik::desktop::win32
