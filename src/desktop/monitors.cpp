#include "desktop/monitors.h"

#include <cmath>

namespace brelvik::desktop {

namespace {

using json = nlohmann::json;

json scale_json(double f) {
  if (std::isfinite(f) && f == std::trunc(f) && std::fabs(f) < 1e15)
    return static_cast<std::int64_t>(f);
  return f;
}

}  // namespace

json position_json(std::int64_t x, std::int64_t y) { return {{"x", x}, {"y", y}}; }

json monitor_json(const std::optional<MonitorInfo>& m) {
  if (!m) return nullptr;
  return {{"name", m->name ? json(*m->name) : json(nullptr)},
          {"size", {{"width", m->width}, {"height", m->height}}},
          {"position", position_json(m->x, m->y)},
          {"scaleFactor", scale_json(m->scale_factor)}};
}

json monitors_json(const std::vector<MonitorInfo>& monitors) {
  json out = json::array();
  for (const auto& m : monitors) out.push_back(monitor_json(m));
  return out;
}

std::optional<MonitorInfo> monitor_at(const std::vector<MonitorInfo>& monitors, double x,
                                      double y) {
  for (const auto& m : monitors) {
    const auto left = static_cast<double>(m.x), top = static_cast<double>(m.y);
    if (x >= left && x < left + static_cast<double>(m.width) && y >= top &&
        y < top + static_cast<double>(m.height))
      return m;
  }
  return std::nullopt;
}

Result<json> monitor_from_point(const std::vector<MonitorInfo>& monitors, const json& args) {
  const json* x = nullptr;
  const json* y = nullptr;
  if (args.is_object()) {
    if (auto it = args.find("x"); it != args.end()) x = &*it;
    if (auto it = args.find("y"); it != args.end()) y = &*it;
  }
  if (!x || !y || !x->is_number() || !y->is_number())
    return std::unexpected(std::string("x and y must be numbers"));
  return monitor_json(monitor_at(monitors, x->get<double>(), y->get<double>()));
}

}  // namespace brelvik::desktop
