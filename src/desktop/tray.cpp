#include "desktop/tray.h"

#include <set>

namespace brelvik::desktop {

namespace {

Result<void> check_texts(const MenuItemSpec& spec) {
  auto has_nul = [](const std::string& s) { return s.find('\0') != std::string::npos; };
  if (has_nul(spec.id) || has_nul(spec.text) || (spec.accelerator && has_nul(*spec.accelerator)))
    return std::unexpected("el elemento de menú \"" + spec.id.substr(0, spec.id.find('\0')) +
                           "\" contiene un carácter nulo");
  return {};
}

}  // namespace

Result<std::shared_ptr<MenuItem>> MenuItem::create(MenuItemSpec spec) {
  if (auto ok = check_texts(spec); !ok) return std::unexpected(ok.error());
  return std::shared_ptr<MenuItem>(new MenuItem(std::move(spec)));
}

Result<std::shared_ptr<CheckMenuItem>> CheckMenuItem::create(MenuItemSpec spec, bool checked) {
  if (auto ok = check_texts(spec); !ok) return std::unexpected(ok.error());
  return std::shared_ptr<CheckMenuItem>(new CheckMenuItem(std::move(spec), checked));
}

Result<void> CheckMenuItem::set_checked(bool checked) {
  checked_ = checked;
  return view_ ? view_(checked) : Result<void>{};
}

Result<Menu> Menu::create(std::vector<MenuEntry> entries) {
  std::set<std::string> ids;
  for (const auto& entry : entries) {
    const MenuItemSpec* spec = nullptr;
    if (auto* item = std::get_if<std::shared_ptr<MenuItem>>(&entry)) {
      if (!*item) return std::unexpected(std::string("falta un elemento del menú"));
      spec = &(*item)->spec();
    } else if (auto* check = std::get_if<std::shared_ptr<CheckMenuItem>>(&entry)) {
      if (!*check) return std::unexpected(std::string("falta un elemento del menú"));
      spec = &(*check)->spec();
    }
    if (spec && !ids.insert(spec->id).second)
      return std::unexpected("el id de menú \"" + spec->id + "\" está repetido");
  }
  return Menu(std::move(entries));
}

}  // namespace brelvik::desktop
