#include "shell/autostart_commands.h"

#include <string>

#include "shell/tray_menu.h"

namespace brelvik::shell {

namespace {

// Start-up always registers the facility; a program built without it says so.
constexpr const char* kNoFacility = "el inicio automático no está disponible";

std::expected<bool, std::string> ask(desktop::Autostart* facility) {
  if (!facility) return std::unexpected(std::string(kNoFacility));
  return facility->is_enabled();
}

}  // namespace

bridge::CommandResult<bool> get_autostart_enabled(desktop::App& app) {
  auto enabled = ask(app.autostart());
  if (!enabled) return std::unexpected("No se pudo consultar el inicio automático: " + enabled.error());
  return *enabled;
}

bridge::CommandResult<bool> set_autostart_enabled(desktop::App& app, bool enabled) {
  auto* facility = app.autostart();
  if (enabled) {
    auto r = facility ? facility->enable() : std::unexpected(std::string(kNoFacility));
    if (!r) return std::unexpected("No se pudo activar el inicio automático: " + r.error());
  } else {
    auto r = facility ? facility->disable() : std::unexpected(std::string(kNoFacility));
    if (!r) return std::unexpected("No se pudo desactivar el inicio automático: " + r.error());
  }
  auto state = ask(facility);
  if (!state) return std::unexpected("No se pudo verificar el inicio automático: " + state.error());
  if (auto* menu = find_autostart_menu_state(app); menu && menu->item)
    (void)menu->item->set_checked(*state);
  return *state;
}

}  // namespace brelvik::shell
