#include "desktop/win32/win32_window.h"

#include <shlobj.h>

#include <cmath>

#include "platform/platform_error.h"
#include "platform/wide_text.h"

namespace brelvik::desktop::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"BrelvikPrintWindow";
constexpr DWORD kFramedStyle = WS_OVERLAPPEDWINDOW;

Result<void> last_error(const char* what) {
  return std::unexpected(std::string(what) + ": " +
                         platform::describe_os_error(static_cast<int>(GetLastError())));
}

bool register_class() {
  static const ATOM atom = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;  // replaced per window once it knows its object
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kWindowClass;
    // Icon group 32512 of the executable, when it has one.
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(32512));
    return RegisterClassExW(&wc);
  }();
  return atom != 0;
}

int to_device(double logical, double scale) {
  return static_cast<int>(std::lround(logical * scale));
}
std::int32_t to_logical(LONG device, double scale) {
  return static_cast<std::int32_t>(std::lround(device / scale));
}

// Frame size for a content size under the window's style.
SIZE frame_for_content(int width, int height, DWORD style, DWORD ex_style) {
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, style, FALSE, ex_style);
  return {r.right - r.left, r.bottom - r.top};
}

}  // namespace

Result<std::unique_ptr<Win32Window>> Win32Window::create(const WindowSpec& spec,
                                                         EventHandler on_event) {
  if (!register_class()) return std::unexpected(last_error("RegisterClassExW").error());
  std::unique_ptr<Win32Window> self(new Win32Window());
  self->label_ = spec.label;
  self->min_width_ = spec.min_width;
  self->min_height_ = spec.min_height;
  self->max_width_ = spec.max_width;
  self->max_height_ = spec.max_height;
  self->on_event_ = std::move(on_event);

  DWORD style = spec.decorations ? kFramedStyle : WS_POPUP;
  if (!spec.resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME);
  if (!spec.maximizable) style &= ~static_cast<DWORD>(WS_MAXIMIZEBOX);
  if (!spec.minimizable) style &= ~static_cast<DWORD>(WS_MINIMIZEBOX);
  const DWORD ex_style =
      (spec.always_on_top ? WS_EX_TOPMOST : 0) | (spec.skip_taskbar ? WS_EX_TOOLWINDOW : 0);
  const double scale = GetDpiForSystem() / 96.0;
  const SIZE frame = frame_for_content(to_device(spec.width, scale), to_device(spec.height, scale),
                                       style, ex_style);
  const int x = spec.x ? to_device(*spec.x, scale) : CW_USEDEFAULT;
  const int y = spec.y ? to_device(*spec.y, scale) : CW_USEDEFAULT;

  const std::wstring title = platform::to_wide(spec.title);
  self->hwnd_ = CreateWindowExW(ex_style, kWindowClass, title.c_str(), style, x, y, frame.cx,
                                frame.cy, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (self->hwnd_ == nullptr) return std::unexpected(last_error("CreateWindowExW").error());
  SetWindowLongPtrW(self->hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self.get()));
  SetWindowLongPtrW(self->hwnd_, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(&Win32Window::window_proc));
  if (!spec.closable) {
    if (HMENU menu = GetSystemMenu(self->hwnd_, FALSE))
      EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  }
  if (spec.center) {
    RECT r{};
    GetWindowRect(self->hwnd_, &r);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(self->hwnd_, MONITOR_DEFAULTTOPRIMARY), &mi);
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(self->hwnd_, nullptr, mi.rcWork.left + (mi.rcWork.right - mi.rcWork.left - w) / 2,
                 mi.rcWork.top + (mi.rcWork.bottom - mi.rcWork.top - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (spec.maximized) ShowWindow(self->hwnd_, spec.visible ? SW_MAXIMIZE : SW_HIDE);
  if (spec.fullscreen) (void)self->set_fullscreen(true);
  if (spec.visible) {
    ShowWindow(self->hwnd_,
               spec.maximized ? SW_SHOWMAXIMIZED : (spec.focus ? SW_SHOW : SW_SHOWNOACTIVATE));
    if (spec.focus) SetForegroundWindow(self->hwnd_);
  }
  return self;
}

Win32Window::~Win32Window() {
  // The controller goes while its parent window still exists.
  web_view_.reset();
  if (hwnd_ != nullptr) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

double Win32Window::scale() const {
  const UINT dpi = hwnd_ ? GetDpiForWindow(hwnd_) : 0;
  return (dpi == 0 ? GetDpiForSystem() : dpi) / 96.0;
}

Result<void> Win32Window::show() {
  ShowWindow(hwnd_, SW_SHOW);
  return {};
}

Result<void> Win32Window::hide() {
  ShowWindow(hwnd_, SW_HIDE);
  return {};
}

Result<void> Win32Window::unminimize() {
  if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
  return {};
}

Result<void> Win32Window::set_focus() {
  // Another process's permission (a second start's AllowSetForegroundWindow) may be needed.
  SetForegroundWindow(hwnd_);
  if (SetFocus(hwnd_) == nullptr && GetLastError() != ERROR_SUCCESS) return last_error("SetFocus");
  return {};
}

Result<bool> Win32Window::is_visible() const { return IsWindowVisible(hwnd_) != FALSE; }

Result<void> Win32Window::set_fullscreen(bool fullscreen) {
  if (fullscreen == fullscreen_) return {};
  if (fullscreen) {
    saved_style_ = GetWindowLongPtrW(hwnd_, GWL_STYLE);
    saved_placement_.length = sizeof saved_placement_;
    if (!GetWindowPlacement(hwnd_, &saved_placement_)) return last_error("GetWindowPlacement");
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &mi))
      return last_error("GetMonitorInfoW");
    SetWindowLongPtrW(hwnd_, GWL_STYLE,
                      (saved_style_ & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW)) | WS_POPUP);
    SetWindowPos(hwnd_, HWND_TOP, mi.rcMonitor.left, mi.rcMonitor.top,
                 mi.rcMonitor.right - mi.rcMonitor.left, mi.rcMonitor.bottom - mi.rcMonitor.top,
                 SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  } else {
    SetWindowLongPtrW(hwnd_, GWL_STYLE, saved_style_);
    SetWindowPlacement(hwnd_, &saved_placement_);
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  }
  fullscreen_ = fullscreen;
  return {};
}

Result<void> Win32Window::eval(std::string_view script) {
  if (!web_view_) return std::unexpected(std::string("la ventana no tiene vista web"));
  return web_view_->eval(script);
}

Result<void> Win32Window::navigate(std::string_view url) {
  if (!web_view_) return std::unexpected(std::string("la ventana no tiene vista web"));
  return web_view_->navigate(navigation_target(url));
}

// The host was made sized and shown as this window is; from here the window's messages keep it so.
void Win32Window::attach_web_view(std::unique_ptr<WebView2Host> host) {
  web_view_ = std::move(host);
}

WindowStateRecord Win32Window::capture_state() const {
  WindowStateRecord r;
  const double s = scale();
  // In full screen the placement to keep is the one full screen replaced.
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (fullscreen_) {
    wp = saved_placement_;
  } else {
    GetWindowPlacement(hwnd_, &wp);
  }
  const RECT& normal = wp.rcNormalPosition;
  const LONG_PTR style = fullscreen_ ? saved_style_ : GetWindowLongPtrW(hwnd_, GWL_STYLE);
  RECT frame_extra{0, 0, 0, 0};
  AdjustWindowRectEx(&frame_extra, static_cast<DWORD>(style), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
  const LONG content_w = (normal.right - normal.left) - (frame_extra.right - frame_extra.left);
  const LONG content_h = (normal.bottom - normal.top) - (frame_extra.bottom - frame_extra.top);
  r.width = static_cast<std::uint32_t>(std::max<std::int32_t>(to_logical(content_w, s), 0));
  r.height = static_cast<std::uint32_t>(std::max<std::int32_t>(to_logical(content_h, s), 0));
  r.prev_x = to_logical(normal.left, s);
  r.prev_y = to_logical(normal.top, s);
  RECT now{};
  if (!fullscreen_ && GetWindowRect(hwnd_, &now)) {
    r.x = to_logical(now.left, s);
    r.y = to_logical(now.top, s);
  } else {
    r.x = r.prev_x;
    r.y = r.prev_y;
  }
  r.maximized = wp.showCmd == SW_SHOWMAXIMIZED || (!fullscreen_ && IsZoomed(hwnd_));
  r.visible = IsWindowVisible(hwnd_) != FALSE;
  r.decorated = (style & WS_CAPTION) == WS_CAPTION;
  r.fullscreen = fullscreen_;
  return r;
}

void Win32Window::apply_state(const WindowStateRecord& r, std::uint32_t flags) {
  const double s = scale();
  if (has(flags, StateFlags::decorations)) {
    LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
    style = r.decorated ? (style & ~static_cast<LONG_PTR>(WS_POPUP)) | kFramedStyle
                        : (style & ~static_cast<LONG_PTR>(kFramedStyle)) | WS_POPUP;
    SetWindowLongPtrW(hwnd_, GWL_STYLE, style);
  }
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  GetWindowPlacement(hwnd_, &wp);
  RECT& normal = wp.rcNormalPosition;
  if (has(flags, StateFlags::size) && r.width > 0 && r.height > 0) {
    const SIZE frame = frame_for_content(to_device(r.width, s), to_device(r.height, s),
                                         static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)),
                                         static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
    normal.right = normal.left + frame.cx;
    normal.bottom = normal.top + frame.cy;
  }
  if (has(flags, StateFlags::position)) {
    // The normal-state position, so a maximized window un-maximizes back where it was.
    const LONG w = normal.right - normal.left, h = normal.bottom - normal.top;
    normal.left = to_device(r.prev_x, s);
    normal.top = to_device(r.prev_y, s);
    normal.right = normal.left + w;
    normal.bottom = normal.top + h;
  }
  const bool visible = IsWindowVisible(hwnd_) != FALSE;
  if (has(flags, StateFlags::maximized) && r.maximized) {
    wp.showCmd = visible ? SW_SHOWMAXIMIZED : SW_HIDE;
  } else {
    wp.showCmd = visible ? SW_SHOWNORMAL : SW_HIDE;
  }
  wp.flags = 0;
  SetWindowPlacement(hwnd_, &wp);
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
  if (has(flags, StateFlags::maximized) && r.maximized && !visible) {
    // Maximized once shown.
    saved_placement_ = wp;
  }
  if (has(flags, StateFlags::fullscreen)) (void)set_fullscreen(r.fullscreen);
  if (has(flags, StateFlags::visible) && r.visible) {
    ShowWindow(hwnd_,
               has(flags, StateFlags::maximized) && r.maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
    (void)set_focus();
  }
}

LRESULT CALLBACK Win32Window::window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wparam, lparam);
  return self->handle(msg, wparam, lparam);
}

LRESULT Win32Window::handle(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_GETMINMAXINFO: {
      auto* mm = reinterpret_cast<MINMAXINFO*>(lparam);
      const double s = scale();
      const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
      const auto ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
      if (min_width_ || min_height_) {
        const SIZE f = frame_for_content(to_device(min_width_.value_or(0), s),
                                         to_device(min_height_.value_or(0), s), style, ex);
        if (min_width_) mm->ptMinTrackSize.x = f.cx;
        if (min_height_) mm->ptMinTrackSize.y = f.cy;
      }
      if (max_width_ || max_height_) {
        const SIZE f = frame_for_content(to_device(max_width_.value_or(0), s),
                                         to_device(max_height_.value_or(0), s), style, ex);
        if (max_width_) mm->ptMaxTrackSize.x = f.cx;
        if (max_height_) mm->ptMaxTrackSize.y = f.cy;
      }
      return 0;
    }
    case WM_CLOSE: {
      WindowEvent ev(WindowEventKind::close_requested);
      if (on_event_) on_event_(*this, ev);
      if (!ev.close_prevented()) DestroyWindow(hwnd_);
      return 0;
    }
    case WM_SHOWWINDOW:
      if (web_view_) web_view_->set_visible(wparam != FALSE && !IsIconic(hwnd_));
      break;
    case WM_DESTROY: {
      web_view_.reset();
      WindowEvent ev(WindowEventKind::destroyed);
      HWND gone = hwnd_;
      hwnd_ = nullptr;
      SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
      if (on_event_) on_event_(*this, ev);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_MOVE:
    case WM_SIZE: {
      const auto kind = msg == WM_SETFOCUS    ? WindowEventKind::focused
                        : msg == WM_KILLFOCUS ? WindowEventKind::unfocused
                        : msg == WM_MOVE      ? WindowEventKind::moved
                                              : WindowEventKind::resized;
      if (web_view_) {
        if (msg == WM_SIZE) {
          // A minimized window's page need not render.
          if (wparam == SIZE_MINIMIZED) {
            web_view_->set_visible(false);
          } else {
            web_view_->fit(hwnd_);
            web_view_->set_visible(IsWindowVisible(hwnd_) != FALSE);
          }
        } else if (msg == WM_SETFOCUS) {
          web_view_->focus();
        }
      }
      WindowEvent ev(kind);
      if (on_event_) on_event_(*this, ev);
      break;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

std::string window_state_file_path(const std::string& identifier, const std::string& filename) {
  PWSTR folder = nullptr;
  std::string path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder)) &&
      folder != nullptr) {
    path = platform::from_wide(folder) + "\\" + identifier + "\\" + filename;
  }
  CoTaskMemFree(folder);
  return path;
}

}  // namespace brelvik::desktop::win32
