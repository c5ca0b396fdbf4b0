// The shell's tray description on the Win32 notification-area icon.
#include <variant>

#include "desktop/win32/win32_app.h"

namespace brelvik::desktop::win32 {
namespace {

desktop::TrayIconEvent to_shell_event(const TrayIconEvent& e) {
  desktop::TrayIconEvent out;
  switch (e.kind) {
    case TrayIconEventKind::click: out.kind = desktop::TrayIconEvent::Kind::click; break;
    case TrayIconEventKind::double_click: out.kind = desktop::TrayIconEvent::Kind::double_click; break;
    case TrayIconEventKind::move: out.kind = desktop::TrayIconEvent::Kind::move; break;
  }
  switch (e.button) {
    case TrayMouseButton::right: out.button = MouseButton::right; break;
    case TrayMouseButton::middle: out.button = MouseButton::middle; break;
    case TrayMouseButton::left:
    case TrayMouseButton::none: out.button = MouseButton::left; break;
  }
  out.state = e.state == TrayButtonState::down ? MouseButtonState::down : MouseButtonState::up;
  return out;
}

}  // namespace

Result<void> Win32App::build_tray(TrayIconSpec spec) {
  if (tray_) return std::unexpected(std::string("la bandeja ya existe"));
  TraySpec ts;
  ts.tooltip = spec.tooltip;
  ts.icon = std::move(spec.icon);
  ts.menu_on_left_click = spec.menu_on_left_click;
  std::vector<std::shared_ptr<CheckMenuItem>> checks;
  if (spec.menu) {
    for (const auto& entry : spec.menu->entries()) {
      TrayMenuEntry e;
      if (auto* item = std::get_if<std::shared_ptr<MenuItem>>(&entry)) {
        e = {TrayMenuEntry::Kind::item, (*item)->spec().id, (*item)->spec().text,
             (*item)->spec().enabled, false};
      } else if (auto* check = std::get_if<std::shared_ptr<CheckMenuItem>>(&entry)) {
        e = {TrayMenuEntry::Kind::check, (*check)->spec().id, (*check)->spec().text,
             (*check)->spec().enabled, (*check)->is_checked()};
        checks.push_back(*check);
      } else {
        e.kind = TrayMenuEntry::Kind::separator;
      }
      ts.menu.push_back(std::move(e));
    }
  }
  // A click that comes while the application goes is not for anyone.
  ts.on_menu = [this, handler = std::move(spec.on_menu_event)](const std::string& id) {
    if (handler && !exiting_) handler(*this, MenuEvent{id});
  };
  ts.on_icon = [this, handler = std::move(spec.on_icon_event)](const TrayIconEvent& e) {
    if (handler && !exiting_) handler(*this, to_shell_event(e));
  };
  auto tray = Win32Tray::create(std::move(ts));
  if (!tray) return std::unexpected(tray.error());
  tray_ = std::move(*tray);
  for (auto& check : checks) {
    check->attach_view([this, id = check->spec().id](bool checked) -> Result<void> {
      if (!tray_) return {};
      return tray_->set_checked(id, checked);
    });
  }
  tray_checks_ = std::move(checks);
  return {};
}

}  // namespace brelvik::desktop::win32
