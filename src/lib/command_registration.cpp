#include "lib/command_registration.h"

#include "platform/serial.h"
#include "services/hardware_info.h"
#include "services/print_commands.h"
#include "services/printer_list.h"
#include "services/scale_reader.h"
#include "services/serial_port_list.h"
#include "services/server_probe.h"
#include "shell/autostart_commands.h"
#include "shell/close_to_tray.h"
#include "shell/main_window.h"

namespace brelvik {

bridge::CommandBodies make_command_bodies() {
  bridge::CommandBodies bodies;
  // Each body is plugged in here once it is built; an empty one answers "not found".
  bodies.print_escpos_silent = [](PrintEscPosRequest req) {
    return services::print_escpos_silent(req);
  };
  bodies.open_cash_drawer = [](CashDrawerRequest req) { return services::open_cash_drawer(req); };
  bodies.list_system_printers = [] { return services::list_system_printers(); };
  bodies.read_scale_weight = [](ReadScaleRequest req) {
    return services::read_scale_weight(req, platform::system_serial_facility());
  };
  bodies.list_serial_ports = [] {
    return services::list_serial_ports(platform::system_serial_facility());
  };
  bodies.get_desktop_hardware_info = services::get_desktop_hardware_info;
  bodies.check_server_health = [](std::string url, desktop::AsyncRuntime& runtime,
                                  std::function<void(services::ServerCheckResult)> done) {
    services::check_server_health(url, runtime, std::move(done));
  };
  bodies.get_autostart_enabled = shell::get_autostart_enabled;
  bodies.set_autostart_enabled = shell::set_autostart_enabled;
  bodies.toggle_fullscreen = shell::toggle_fullscreen;
  bodies.hide_to_tray = shell::hide_to_tray;
  bodies.exit_desktop_app = shell::exit_desktop_app;
  return bodies;
}

}  // namespace brelvik
