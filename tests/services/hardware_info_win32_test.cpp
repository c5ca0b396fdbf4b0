#include <gtest/gtest.h>

#include "bridge/result_writers.h"
#include "services/hardware_info.h"

namespace brelvik::services {
namespace {

// The Windows agent names itself the same on every edition and processor.
TEST(HardwareInfo, WindowsBuildAnswersTheFixedWords) {
  EXPECT_EQ(bridge::write_hardware_info(get_desktop_hardware_info()),
            R"({"os":"windows","arch":"x86_64","version":"2.0.0","capabilities":["escpos_tcp",)"
            R"("escpos_system","win32_native_spooler","cash_drawer_rj11","serial_scale_rs232",)"
            R"("system_tray","single_instance","autostart","window_state","offline_splash"]})");
}

}  // namespace
}  // namespace brelvik::services
