#pragma once
// The displays and the cursor as Win32 reports them to this process: device pixels of its DPI
// awareness (the scale factor from the same awareness, so the two always agree).
#include <windows.h>

#include <optional>
#include <vector>

#include "desktop/monitors.h"

namespace brelvik::desktop::win32 {

// Every display, in the system's enumeration order.
std::vector<MonitorInfo> all_monitors();
// The display that holds the origin of the desktop.
std::optional<MonitorInfo> primary_monitor();
// The display the window lies on most, or the nearest one.
std::optional<MonitorInfo> monitor_of(HWND window);
// {"x", "y"}, or the failure of GetCursorPos (another desktop has the input).
Result<nlohmann::json> cursor_position();

}  // namespace brelvik::desktop::win32
