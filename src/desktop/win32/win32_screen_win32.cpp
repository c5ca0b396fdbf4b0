#include "desktop/win32/win32_screen.h"

#include <shellscalingapi.h>

#include "platform/platform_error.h"
#include "platform/wide_text.h"

namespace brelvik::desktop::win32 {
namespace {

std::optional<MonitorInfo> info_of(HMONITOR monitor) {
  if (monitor == nullptr) return std::nullopt;
  MONITORINFOEXW mi{};
  mi.cbSize = sizeof mi;
  if (!GetMonitorInfoW(monitor, &mi)) return std::nullopt;
  MonitorInfo info;
  std::string name = platform::from_wide_until_nul(
      std::wstring_view(mi.szDevice, sizeof mi.szDevice / sizeof mi.szDevice[0]));
  if (!name.empty()) info.name = std::move(name);
  info.x = mi.rcMonitor.left;
  info.y = mi.rcMonitor.top;
  info.width = mi.rcMonitor.right - mi.rcMonitor.left;
  info.height = mi.rcMonitor.bottom - mi.rcMonitor.top;
  UINT dpi_x = 0, dpi_y = 0;
  if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) || dpi_x == 0)
    dpi_x = GetDpiForSystem();
  info.scale_factor = dpi_x / 96.0;
  return info;
}

BOOL CALLBACK collect(HMONITOR monitor, HDC, LPRECT, LPARAM out) {
  if (auto info = info_of(monitor))
    reinterpret_cast<std::vector<MonitorInfo>*>(out)->push_back(*info);
  return TRUE;
}

}  // namespace

std::vector<MonitorInfo> all_monitors() {
  std::vector<MonitorInfo> out;
  EnumDisplayMonitors(nullptr, nullptr, &collect, reinterpret_cast<LPARAM>(&out));
  return out;
}

std::optional<MonitorInfo> primary_monitor() {
  return info_of(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

std::optional<MonitorInfo> monitor_of(HWND window) {
  return info_of(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

Result<nlohmann::json> cursor_position() {
  POINT p{};
  if (!GetCursorPos(&p))
    return std::unexpected("GetCursorPos: " +
                           platform::describe_os_error(static_cast<int>(GetLastError())));
  return position_json(p.x, p.y);
}

}  // namespace brelvik::desktop::win32
