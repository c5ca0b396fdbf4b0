// The monitor and cursor queries on the displays Win32 reports (under Wine, its display-less
// driver's screen): checked against the system's own metrics, never against fixed sizes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/monitors.h"
#include "desktop/win32/win32_screen.h"
#include "desktop/win32/win32_window.h"

namespace brelvik::desktop::win32 {
namespace {

using json = nlohmann::json;

// The scale the system gives this process for its screen: its logical DPI over 96.
double system_scale() {
  // A null window asks for the device context of the whole screen, and the same null must go back
  // to ReleaseDC. A DPI of 96 gives a scale of 1.0, and 144 gives 1.5.
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi / 96.0;
}

// The monitor rectangles are merged into one bounding box, which must equal the virtual screen.
// With a primary of 1920 x 1080 and an equal monitor to its left, left ends at -1920, right at
// 1920, and the width is 3840.
TEST(Win32Screen, TheMonitorsCoverTheVirtualScreenAndThePrimaryIsTheScreen) {
  auto monitors = all_monitors();
  // A wrong count ends the test here, before the box is started from monitors[0].
  ASSERT_EQ(monitors.size(), static_cast<std::size_t>(GetSystemMetrics(SM_CMONITORS)));
  std::int64_t left = monitors[0].x, top = monitors[0].y;
  std::int64_t right = left + monitors[0].width, bottom = top + monitors[0].height;
  for (const auto& m : monitors) {
    EXPECT_GT(m.width, 0);
    EXPECT_GT(m.height, 0);
    // The name is optional, so it has to be present before the next line dereferences it.
    ASSERT_TRUE(m.name);
    EXPECT_FALSE(m.name->empty());
    EXPECT_DOUBLE_EQ(m.scale_factor, system_scale());
    left = std::min(left, m.x);
    top = std::min(top, m.y);
    right = std::max(right, m.x + m.width);
    bottom = std::max(bottom, m.y + m.height);
  }
  EXPECT_EQ(left, GetSystemMetrics(SM_XVIRTUALSCREEN));
  EXPECT_EQ(top, GetSystemMetrics(SM_YVIRTUALSCREEN));
  EXPECT_EQ(right - left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  EXPECT_EQ(bottom - top, GetSystemMetrics(SM_CYVIRTUALSCREEN));

  auto primary = primary_monitor();
  ASSERT_TRUE(primary);
  // Win32 puts the primary monitor's top left corner at the origin of the virtual screen, so other
  // monitors may have negative coordinates.
  EXPECT_EQ(primary->x, 0);
  EXPECT_EQ(primary->y, 0);
  EXPECT_EQ(primary->width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(primary->height, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_TRUE(std::any_of(monitors.begin(), monitors.end(), [&](const MonitorInfo& m) {
    return monitor_json(m) == monitor_json(primary);
  }));

  // The answer the page gets: the record of the Linux build, with the device's name.
  json answer = monitor_json(primary);
  EXPECT_EQ(answer["name"], *primary->name);
  // The parentheses keep the commas inside the braces from being read as separators of macro
  // arguments.
  EXPECT_EQ(answer["position"], (json{{"x", 0}, {"y", 0}}));
  EXPECT_EQ(answer["size"], (json{{"width", GetSystemMetrics(SM_CXSCREEN)},
                                  {"height", GetSystemMetrics(SM_CYSCREEN)}}));
  EXPECT_EQ(answer["scaleFactor"].get<double>(), system_scale());
  EXPECT_EQ(monitors_json(monitors).size(), monitors.size());
}

// Two routes must lead to the same monitor: the window handle, and the centre of the window's
// rectangle looked up in the monitor list.
TEST(Win32Screen, TheWindowsMonitorIsTheOneItLiesOn) {
  WindowSpec spec;
  spec.label = "main";
  spec.title = "monitor";
  spec.width = 400;
  spec.height = 300;
  spec.x = 20;
  spec.y = 20;
  auto w = Win32Window::create(spec, nullptr);
  ASSERT_TRUE(w.has_value()) << w.error();
  RECT r{};
  GetWindowRect((*w)->hwnd(), &r);
  auto current = monitor_of((*w)->hwnd());
  ASSERT_TRUE(current);
  // Dividing by 2.0 keeps a half pixel: edges at 20 and 421 give 220.5.
  auto there = monitor_at(all_monitors(), (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
  ASSERT_TRUE(there);
  EXPECT_EQ(monitor_json(current), monitor_json(there));
  // The window's own scale is the one its monitor reports.
  EXPECT_DOUBLE_EQ(current->scale_factor, (*w)->scale());
}

TEST(Win32Screen, MonitorFromPointOnTheRealScreen) {
  auto monitors = all_monitors();
  auto primary = primary_monitor();
  ASSERT_TRUE(primary);
  const double cx = static_cast<double>(GetSystemMetrics(SM_CXSCREEN));
  const double cy = static_cast<double>(GetSystemMetrics(SM_CYSCREEN));
  auto r = monitor_from_point(monitors, json{{"x", cx / 2}, {"y", cy / 2}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, monitor_json(primary));
  // The last pixel still belongs to the screen: with a width of 1024 that is column 1023, as the
  // right and bottom edges are exclusive.
  r = monitor_from_point(monitors, json{{"x", cx - 1}, {"y", cy - 1}});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, monitor_json(primary));

  // Past the virtual screen there is no monitor, as MonitorFromPoint says too.
  const int past_x = GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  // Left edge plus width is the first column outside: 1024 for a single screen 1024 wide. The
  // lookup still succeeds there, with a JSON null as its value.
  r = monitor_from_point(monitors, json{{"x", past_x}, {"y", 0}});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, nullptr);
  EXPECT_EQ(MonitorFromPoint(POINT{past_x, 0}, MONITOR_DEFAULTTONULL), nullptr);
}

TEST(Win32Screen, CursorPositionIsWhereTheSystemPutTheCursor) {
  // Different fractions keep x and y apart, so swapped axes would show: a 1024 x 768 screen gives
  // 341 and 192.
  const int x = GetSystemMetrics(SM_CXSCREEN) / 3, y = GetSystemMetrics(SM_CYSCREEN) / 4;
  SetCursorPos(x, y);
  POINT p{};
  ASSERT_TRUE(GetCursorPos(&p));
  auto r = cursor_position();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (json{{"x", p.x}, {"y", p.y}}));
  EXPECT_EQ(*r, (json{{"x", x}, {"y", y}}));
}

}  // namespace
}  // namespace brelvik::desktop::win32
