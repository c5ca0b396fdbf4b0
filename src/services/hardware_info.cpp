#include "services/hardware_info.h"

#include "build_config.h"
#include "platform/system_identity.h"

namespace brelvik::services {

DesktopHardwareInfo get_desktop_hardware_info() {
  // Pages test for these words; they name what this build contains, not what is plugged in.
  return DesktopHardwareInfo{
      .os = std::string(platform::os_word()),
      .arch = std::string(platform::arch_word()),
      .version = build::kVersion,
      .capabilities = {"escpos_tcp", "escpos_system", "win32_native_spooler", "cash_drawer_rj11",
                       "serial_scale_rs232", "system_tray", "single_instance", "autostart",
                       "window_state", "offline_splash"},
  };
}

}  // namespace brelvik::services
