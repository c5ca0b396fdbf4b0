#include "desktop/win32/win32_tray.h"

#include <shellapi.h>

#include <cstring>

#include "platform/platform_error.h"
#include "platform/wide_text.h"

namespace brelvik::desktop::win32 {
namespace {

constexpr wchar_t kTrayClass[] = L"BrelvikPrintTray";
constexpr UINT kIconId = 1;
constexpr UINT kFirstCommand = 100;

std::string last_error_text(const char* what) {
  return std::string(what) + ": " + platform::describe_os_error(static_cast<int>(GetLastError()));
}

NOTIFYICONDATAW icon_data(HWND hwnd) {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = hwnd;
  nid.uID = kIconId;
  return nid;
}

void copy_tip(NOTIFYICONDATAW& nid, const std::string& tooltip) {
  const std::wstring tip = platform::to_wide(tooltip);
  const std::size_t n = std::min(tip.size(), std::size(nid.szTip) - 1);
  std::memcpy(nid.szTip, tip.data(), n * sizeof(wchar_t));
  nid.szTip[n] = L'\0';
}

}  // namespace

HICON icon_from_rgba(const platform::RgbaImage& image) {
  if (image.width == 0 || image.height == 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return nullptr;
  }
  BITMAPV5HEADER h{};
  h.bV5Size = sizeof h;
  h.bV5Width = static_cast<LONG>(image.width);
  h.bV5Height = -static_cast<LONG>(image.height);  // top-down rows
  h.bV5Planes = 1;
  h.bV5BitCount = 32;
  h.bV5Compression = BI_BITFIELDS;
  h.bV5RedMask = 0x00FF0000;
  h.bV5GreenMask = 0x0000FF00;
  h.bV5BlueMask = 0x000000FF;
  h.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC dc = GetDC(nullptr);
  HBITMAP color =
      CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, dc);
  if (color == nullptr || bits == nullptr) {
    if (color) DeleteObject(color);
    return nullptr;
  }
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    out[i] = image.rgba[i + 2];
    out[i + 1] = image.rgba[i + 1];
    out[i + 2] = image.rgba[i];
    out[i + 3] = image.rgba[i + 3];
  }
  HBITMAP mask =
      CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
  DeleteObject(color);
  if (mask) DeleteObject(mask);
  return icon;
}

std::expected<std::unique_ptr<Win32Tray>, std::string> Win32Tray::create(TraySpec spec) {
  static const ATOM atom = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Win32Tray::window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kTrayClass;
    return RegisterClassExW(&wc);
  }();
  if (atom == 0) return std::unexpected(last_error_text("RegisterClassExW"));

  std::unique_ptr<Win32Tray> self(new Win32Tray());
  self->spec_ = std::move(spec);
  self->taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  // A top-level window, never shown: a menu needs a window that can take the foreground.
  self->hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, kTrayClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                nullptr, GetModuleHandleW(nullptr), self.get());
  if (self->hwnd_ == nullptr) return std::unexpected(last_error_text("CreateWindowExW"));

  self->menu_ = CreatePopupMenu();
  if (self->menu_ == nullptr) return std::unexpected(last_error_text("CreatePopupMenu"));
  UINT command = kFirstCommand;
  for (const auto& e : self->spec_.menu) {
    if (e.kind == TrayMenuEntry::Kind::separator) {
      AppendMenuW(self->menu_, MF_SEPARATOR, 0, nullptr);
      ++command;
      continue;
    }
    UINT flags = MF_STRING | (e.enabled ? MF_ENABLED : MF_GRAYED);
    if (e.kind == TrayMenuEntry::Kind::check && e.checked) flags |= MF_CHECKED;
    const std::wstring text = platform::to_wide(e.text);
    if (!AppendMenuW(self->menu_, flags, command++, text.c_str())) {
      return std::unexpected(last_error_text("AppendMenuW"));
    }
  }
  if (self->spec_.icon) self->icon_ = icon_from_rgba(*self->spec_.icon);
  // Refused while the taskbar is not up yet (early at logon): the icon comes with TaskbarCreated.
  self->icon_shown_ = self->add_icon();
  return self;
}

Win32Tray::~Win32Tray() {
  if (hwnd_ != nullptr) {
    NOTIFYICONDATAW nid = icon_data(hwnd_);
    Shell_NotifyIconW(NIM_DELETE, &nid);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  if (menu_ != nullptr) DestroyMenu(menu_);
  if (icon_ != nullptr) DestroyIcon(icon_);
}

bool Win32Tray::add_icon() {
  NOTIFYICONDATAW nid = icon_data(hwnd_);
  nid.uFlags = NIF_MESSAGE | NIF_TIP | (icon_ ? NIF_ICON : 0);
  nid.uCallbackMessage = kCallbackMessage;
  nid.hIcon = icon_;
  copy_tip(nid, spec_.tooltip);
  return Shell_NotifyIconW(NIM_ADD, &nid) != FALSE;
}

UINT Win32Tray::command_of(const std::string& id) const {
  UINT command = kFirstCommand;
  for (const auto& e : spec_.menu) {
    if (e.kind != TrayMenuEntry::Kind::separator && e.id == id) return command;
    ++command;
  }
  return 0;
}

std::expected<void, std::string> Win32Tray::set_checked(const std::string& id, bool checked) {
  const UINT command = command_of(id);
  if (command == 0) return std::unexpected("no menu entry " + id);
  if (CheckMenuItem(menu_, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED)) ==
      static_cast<DWORD>(-1)) {
    return std::unexpected(last_error_text("CheckMenuItem"));
  }
  return {};
}

std::expected<void, std::string> Win32Tray::set_tooltip(const std::string& tooltip) {
  spec_.tooltip = tooltip;
  NOTIFYICONDATAW nid = icon_data(hwnd_);
  nid.uFlags = NIF_TIP;
  copy_tip(nid, tooltip);
  if (!Shell_NotifyIconW(NIM_MODIFY, &nid))
    return std::unexpected(last_error_text("Shell_NotifyIconW"));
  return {};
}

void Win32Tray::show_menu() {
  POINT at{};
  GetCursorPos(&at);
  // Without the foreground the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(hwnd_);
  TrackPopupMenu(menu_, TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, at.x, at.y, 0, hwnd_, nullptr);
  PostMessageW(hwnd_, WM_NULL, 0, 0);
}

LRESULT CALLBACK Win32Tray::window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    auto* creating =
        static_cast<Win32Tray*>(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
    creating->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating));
  }
  auto* self = reinterpret_cast<Win32Tray*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wparam, lparam);
  // Handlers' failures are dropped: nothing may unwind into the system's dispatch.
  try {
    return self->handle(msg, wparam, lparam);
  } catch (...) {
    return 0;
  }
}

LRESULT Win32Tray::handle(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == kCallbackMessage) {
    TrayIconEvent ev;
    switch (static_cast<UINT>(lparam)) {
      case WM_LBUTTONDOWN:
        ev = {TrayIconEventKind::click, TrayMouseButton::left, TrayButtonState::down};
        break;
      case WM_LBUTTONUP:
        ev = {TrayIconEventKind::click, TrayMouseButton::left, TrayButtonState::up};
        break;
      case WM_RBUTTONDOWN:
        ev = {TrayIconEventKind::click, TrayMouseButton::right, TrayButtonState::down};
        break;
      case WM_RBUTTONUP:
        ev = {TrayIconEventKind::click, TrayMouseButton::right, TrayButtonState::up};
        break;
      case WM_MBUTTONDOWN:
        ev = {TrayIconEventKind::click, TrayMouseButton::middle, TrayButtonState::down};
        break;
      case WM_MBUTTONUP:
        ev = {TrayIconEventKind::click, TrayMouseButton::middle, TrayButtonState::up};
        break;
      case WM_LBUTTONDBLCLK:
        ev = {TrayIconEventKind::double_click, TrayMouseButton::left, TrayButtonState::down};
        break;
      case WM_RBUTTONDBLCLK:
        ev = {TrayIconEventKind::double_click, TrayMouseButton::right, TrayButtonState::down};
        break;
      case WM_MOUSEMOVE:
        ev = {TrayIconEventKind::move, TrayMouseButton::none, TrayButtonState::up};
        break;
      default:
        return 0;
    }
    if (spec_.on_icon) spec_.on_icon(ev);
    const bool menu_now = ev.kind == TrayIconEventKind::click && ev.state == TrayButtonState::up &&
                          (ev.button == TrayMouseButton::right ||
                           (ev.button == TrayMouseButton::left && spec_.menu_on_left_click));
    if (menu_now) show_menu();
    return 0;
  }
  if (msg == WM_COMMAND && HIWORD(wparam) == 0) {
    const UINT command = LOWORD(wparam);
    UINT n = kFirstCommand;
    for (const auto& e : spec_.menu) {
      if (n++ == command && e.kind != TrayMenuEntry::Kind::separator) {
        if (spec_.on_menu) spec_.on_menu(e.id);
        break;
      }
    }
    return 0;
  }
  if (taskbar_created_ != 0 && msg == taskbar_created_) {
    // Explorer started (again) and knows no icon.
    icon_shown_ = add_icon();
    return 0;
  }
  return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

}  // namespace brelvik::desktop::win32
