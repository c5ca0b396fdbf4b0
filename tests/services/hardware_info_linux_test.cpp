/*
 * Checks the Linux answer of get_desktop_hardware_info, both as a struct and as the JSON that
 * write_hardware_info makes of it. One test pins what stays the same from call to call: the
 * version and the ordered capability words. The other compares the processor name with what uname
 * reports and then checks the whole JSON text.
 */
#include "services/hardware_info.h"

#include <sys/utsname.h>
#include <set>

#include <gtest/gtest.h>

#include "bridge/result_writers.h"

namespace brelvik::services {
namespace {

TEST(HardwareInfo, FixedReport) {
  const DesktopHardwareInfo a = get_desktop_hardware_info();
  const DesktopHardwareInfo b = get_desktop_hardware_info();
  EXPECT_EQ(bridge::write_hardware_info(a), bridge::write_hardware_info(b));
  EXPECT_EQ(a.version, "2.0.0");
  const std::vector<std::string> words = {
      "escpos_tcp",         "escpos_system", "win32_native_spooler", "cash_drawer_rj11",
      "serial_scale_rs232", "system_tray",   "single_instance",      "autostart",
      "window_state",       "offline_splash"};
  EXPECT_EQ(a.capabilities, words);
  // The set drops duplicates, so a size of 10 proves that no word is repeated.
  EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), 10u);
}

TEST(HardwareInfo, NamesThisSystemAndTheBuildsProcessor) {
  const DesktopHardwareInfo info = get_desktop_hardware_info();
  EXPECT_EQ(info.os, "linux");
  // Tests run where they were built, so the build's processor is the one uname reports.
  utsname u{};
  ASSERT_EQ(uname(&u), 0);
  const std::string machine = u.machine;
  // A kernel that says "arm64" must be reported as "aarch64"; other names, such as "x86_64", are
  // expected unchanged.
  const std::string expected = machine == "arm64" ? "aarch64" : machine;
  EXPECT_EQ(info.arch, expected);
  EXPECT_EQ(bridge::write_hardware_info(info),
            R"({"os":"linux","arch":")" + expected +
                R"(","version":"2.0.0","capabilities":["escpos_tcp","escpos_system",)"
                R"("win32_native_spooler","cash_drawer_rj11","serial_scale_rs232","system_tray",)"
                R"("single_instance","autostart","window_state","offline_splash"]})");
}

}  // namespace
}  // namespace brelvik::services
