#include "desktop/window_state.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace brelvik::desktop {

bool operator==(const WindowStateRecord& a, const WindowStateRecord& b) {
  return a.width == b.width && a.height == b.height && a.x == b.x && a.y == b.y &&
         a.prev_x == b.prev_x && a.prev_y == b.prev_y && a.maximized == b.maximized &&
         a.visible == b.visible && a.decorated == b.decorated && a.fullscreen == b.fullscreen;
}

void merge_window_state(WindowStateRecord& saved, const WindowStateRecord& now,
                        std::uint32_t flags) {
  if (has(flags, StateFlags::size)) {
    saved.width = now.width;
    saved.height = now.height;
  }
  if (has(flags, StateFlags::position)) {
    saved.x = now.x;
    saved.y = now.y;
    saved.prev_x = now.prev_x;
    saved.prev_y = now.prev_y;
  }
  if (has(flags, StateFlags::maximized)) saved.maximized = now.maximized;
  if (has(flags, StateFlags::visible)) saved.visible = now.visible;
  if (has(flags, StateFlags::decorations)) saved.decorated = now.decorated;
  if (has(flags, StateFlags::fullscreen)) saved.fullscreen = now.fullscreen;
}

namespace {

template <class T>
bool read_int(const nlohmann::json& o, const char* key, T& out) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_number_integer()) return false;
  if (it->is_number_unsigned()) {
    auto v = it->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
    out = static_cast<T>(v);
    return true;
  }
  auto v = it->get<std::int64_t>();
  if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
      v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
    return false;
  out = static_cast<T>(v);
  return true;
}

bool read_bool(const nlohmann::json& o, const char* key, bool& out) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}

}  // namespace

WindowStateMap parse_window_state(std::string_view text) {
  WindowStateMap out;
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return out;
  for (auto& [label, v] : doc.items()) {
    if (!v.is_object()) continue;
    WindowStateRecord r;
    bool ok = read_int(v, "width", r.width) && read_int(v, "height", r.height) &&
              read_int(v, "x", r.x) && read_int(v, "y", r.y) && read_int(v, "prev_x", r.prev_x) &&
              read_int(v, "prev_y", r.prev_y) && read_bool(v, "maximized", r.maximized) &&
              read_bool(v, "visible", r.visible) && read_bool(v, "decorated", r.decorated) &&
              read_bool(v, "fullscreen", r.fullscreen);
    if (ok) out.emplace(label, r);
  }
  return out;
}

std::string serialize_window_state(const WindowStateMap& states) {
  // ordered_json keeps the keys of an entry in the order written.
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  for (const auto& [label, r] : states) {
    nlohmann::ordered_json e;
    e["width"] = r.width;
    e["height"] = r.height;
    e["x"] = r.x;
    e["y"] = r.y;
    e["prev_x"] = r.prev_x;
    e["prev_y"] = r.prev_y;
    e["maximized"] = r.maximized;
    e["visible"] = r.visible;
    e["decorated"] = r.decorated;
    e["fullscreen"] = r.fullscreen;
    doc[label] = std::move(e);
  }
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace brelvik::desktop
