#pragma once
// The window module's monitor and cursor answers, shaped alike on every backend from what the
// backend reads of its displays. Everything is in device pixels.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/window.h"

namespace brelvik::desktop {

struct MonitorInfo {
  // The system's name for the display, when it has one.
  std::optional<std::string> name;
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  // Device pixels per logical pixel.
  double scale_factor = 1;
};

// {"name", "position": {"x", "y"}, "scaleFactor", "size": {"height", "width"}}, or null for no
// monitor. A whole scale factor is written as an integer, as GDK gives it.
nlohmann::json monitor_json(const std::optional<MonitorInfo>& monitor);
nlohmann::json monitors_json(const std::vector<MonitorInfo>& monitors);

// The first monitor whose area holds the point (the right and bottom edges are outside it).
std::optional<MonitorInfo> monitor_at(const std::vector<MonitorInfo>& monitors, double x, double y);

// monitor_from_point with its arguments {x, y}: the monitor there, or null.
Result<nlohmann::json> monitor_from_point(const std::vector<MonitorInfo>& monitors,
                                          const nlohmann::json& args);

// {"x", "y"}
nlohmann::json position_json(std::int64_t x, std::int64_t y);

}  // namespace brelvik::desktop
