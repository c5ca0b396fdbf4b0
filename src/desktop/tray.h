#pragma once
// The tray icon and its menu as the shell describes them; the desktop backend shows them.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "desktop/window.h"
#include "platform/app_icon.h"

namespace brelvik::desktop {

class App;

struct MenuItemSpec {
  std::string id;
  std::string text;
  bool enabled = true;
  std::optional<std::string> accelerator;
};

class MenuItem {
 public:
  // Fails for texts a menu cannot carry (an embedded NUL).
  static Result<std::shared_ptr<MenuItem>> create(MenuItemSpec spec);
  const MenuItemSpec& spec() const { return spec_; }

 private:
  explicit MenuItem(MenuItemSpec spec) : spec_(std::move(spec)) {}
  MenuItemSpec spec_;
};

// An item with a check mark. Shared by the menu and whoever keeps the mark in step; the mark is
// only read and set on the event-loop thread.
class CheckMenuItem {
 public:
  static Result<std::shared_ptr<CheckMenuItem>> create(MenuItemSpec spec, bool checked);
  const MenuItemSpec& spec() const { return spec_; }
  bool is_checked() const { return checked_; }
  // Sets the mark and passes it to the backend's view of the item, if it has one.
  Result<void> set_checked(bool checked);

  // The backend shows the mark through this; an empty view detaches it.
  using View = std::function<Result<void>(bool checked)>;
  void attach_view(View view) { view_ = std::move(view); }

 private:
  CheckMenuItem(MenuItemSpec spec, bool checked) : spec_(std::move(spec)), checked_(checked) {}
  MenuItemSpec spec_;
  bool checked_;
  View view_;
};

struct MenuSeparator {};

using MenuEntry =
    std::variant<std::shared_ptr<MenuItem>, std::shared_ptr<CheckMenuItem>, MenuSeparator>;

class Menu {
 public:
  // Fails for a missing item or an id used twice: an event could not tell them apart.
  static Result<Menu> create(std::vector<MenuEntry> entries);
  const std::vector<MenuEntry>& entries() const { return entries_; }

 private:
  explicit Menu(std::vector<MenuEntry> entries) : entries_(std::move(entries)) {}
  std::vector<MenuEntry> entries_;
};

// An activated menu item.
struct MenuEvent {
  std::string id;
};

enum class MouseButton { left, right, middle };
enum class MouseButtonState { up, down };

// Something the pointer did on the tray icon.
struct TrayIconEvent {
  enum class Kind { click, double_click, enter, move, leave };
  Kind kind = Kind::click;
  // For clicks and double clicks.
  MouseButton button = MouseButton::left;
  MouseButtonState state = MouseButtonState::up;
};

using MenuEventHandler = std::function<void(App&, const MenuEvent&)>;
using TrayIconEventHandler = std::function<void(App&, const TrayIconEvent&)>;

struct TrayIconSpec {
  std::optional<Menu> menu;
  std::string tooltip;
  std::optional<std::string> title;
  // The menu opens on a left click too (it always opens on a right click).
  bool menu_on_left_click = true;
  std::optional<platform::RgbaImage> icon;
  MenuEventHandler on_menu_event;
  TrayIconEventHandler on_icon_event;
  // Where the platform reports no clicks on the icon itself (AppIndicator exports only the
  // middle click), that click activates this menu item instead.
  std::optional<std::string> activate_item_id;
};

}  // namespace brelvik::desktop
