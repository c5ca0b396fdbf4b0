#pragma once
// The notification-area icon with its menu, through Shell_NotifyIconW. A hidden top-level window
// owns it: it receives the icon's mouse messages and the menu's commands.
#include <windows.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_icon.h"

namespace brelvik::desktop::win32 {

struct TrayMenuEntry {
  enum class Kind { item, check, separator };
  Kind kind = Kind::item;
  std::string id;
  std::string text;
  bool enabled = true;
  bool checked = false;
};

enum class TrayIconEventKind { click, double_click, move };
enum class TrayMouseButton { left, right, middle, none };
enum class TrayButtonState { up, down };

struct TrayIconEvent {
  TrayIconEventKind kind = TrayIconEventKind::click;
  TrayMouseButton button = TrayMouseButton::none;
  TrayButtonState state = TrayButtonState::up;
};

struct TraySpec {
  std::vector<TrayMenuEntry> menu;
  std::string tooltip;
  std::optional<platform::RgbaImage> icon;
  bool menu_on_left_click = false;
  std::function<void(const std::string& id)> on_menu;
  std::function<void(const TrayIconEvent&)> on_icon;
};

class Win32Tray {
 public:
  // The icon is added at once, or as soon as the taskbar announces itself; its messages come
  // through the calling thread's message loop.
  static std::expected<std::unique_ptr<Win32Tray>, std::string> create(TraySpec spec);
  ~Win32Tray();
  Win32Tray(const Win32Tray&) = delete;
  Win32Tray& operator=(const Win32Tray&) = delete;

  std::expected<void, std::string> set_checked(const std::string& id, bool checked);
  std::expected<void, std::string> set_tooltip(const std::string& tooltip);

  // Whether the notification area has taken the icon.
  bool icon_shown() const { return icon_shown_; }
  HWND window() const { return hwnd_; }
  HMENU menu() const { return menu_; }
  // The message the icon sends its window; the command number of a menu entry (0: none).
  static constexpr UINT kCallbackMessage = WM_APP + 1;
  UINT command_of(const std::string& id) const;

 private:
  Win32Tray() = default;
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT msg, WPARAM wparam, LPARAM lparam);
  bool add_icon();
  void show_menu();

  TraySpec spec_;
  HWND hwnd_ = nullptr;
  HMENU menu_ = nullptr;
  HICON icon_ = nullptr;
  UINT taskbar_created_ = 0;
  bool icon_shown_ = false;
};

// An icon handle from RGBA pixels (straight alpha); null when the system refuses it.
HICON icon_from_rgba(const platform::RgbaImage& image);

}  // namespace brelvik::desktop::win32
