/*
 * Keeps the pages' event listeners in a map keyed by a growing id and delivers an event by
 * evaluating a callback script in each matching window. Listeners hold plain window pointers, so
 * forget_window must run before a window object goes, or emit would follow a dead pointer.
 */
#include "desktop/gtk/event_hub.h"

#include "desktop/gtk/gtk_app.h"
#include "json/json_parser.h"

namespace brelvik::desktop::gtk {

std::uint64_t EventHub::listen(GtkAppWindow& window, std::string event, std::uint64_t handler) {
  auto id = next_++;
  listeners_.emplace(id, Listener{&window, std::move(event), handler});
  return id;
}

void EventHub::unlisten(GtkAppWindow& window, std::string_view event, std::uint64_t id) {
  auto it = listeners_.find(id);
  // An unknown id, or one of another window or event, is ignored without an error.
  if (it != listeners_.end() && it->second.window == &window && it->second.event == event)
    listeners_.erase(it);
}

void EventHub::emit(std::string_view event, const nlohmann::json& payload,
                    const std::string* target) {
  // An integer too large for 64 bits goes on as the number the page's own reader makes of it.
  nlohmann::json plain = payload;
  json::oversized_integers_to_doubles(plain);
  for (const auto& [id, l] : listeners_) {
    // Ids only grow, so listeners are reached in the order they registered.
    if (l.event != event || !l.window->alive()) continue;
    if (target && l.window->label() != *target) continue;
    nlohmann::json data = {{"event", l.event}, {"id", id}, {"payload", plain}};
    std::string script =
        "window.__BRELVIK_INTERNALS__ && window.__BRELVIK_INTERNALS__.runCallback(" +
        std::to_string(l.handler) + "," +
        data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")";
    (void)l.window->eval(script);
  }
}

void EventHub::forget_window(GtkAppWindow& window) {
  std::erase_if(listeners_, [&](const auto& kv) { return kv.second.window == &window; });
}

}  // namespace brelvik::desktop::gtk
