#include "desktop/event_hub.h"

#include <vector>

#include "json/json_parser.h"

namespace brelvik::desktop {

namespace {

using json = nlohmann::json;

const json* arg(const json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

// The window label of emit_to's target: a bare label, or the page API's {kind, label}.
const std::string* target_label(const json& args) {
  const json* t = arg(args, "target");
  if (t && t->is_string()) return t->get_ptr<const std::string*>();
  if (t && t->is_object()) {
    const json* label = arg(*t, "label");
    if (label && label->is_string()) return label->get_ptr<const std::string*>();
  }
  return nullptr;
}

}  // namespace

Result<json> EventHub::listen(Window& caller, const json& args) {
  const json* event = arg(args, "event");
  const json* handler = arg(args, "handler");
  if (!event || !event->is_string() || !handler || !handler->is_number_unsigned())
    return std::unexpected(std::string("listen needs an event name and a handler"));
  return listen(caller, event->get<std::string>(), handler->get<std::uint64_t>());
}

Result<json> EventHub::unlisten(Window& caller, const json& args) {
  const json* event = arg(args, "event");
  const json* id = arg(args, "eventId");
  if (!event || !event->is_string() || !id || !id->is_number_unsigned())
    return std::unexpected(std::string("unlisten needs an event name and an eventId"));
  unlisten(caller, event->get<std::string>(), id->get<std::uint64_t>());
  return nullptr;
}

Result<json> EventHub::emit(const json& args) {
  const json* event = arg(args, "event");
  if (!event || !event->is_string())
    return std::unexpected(std::string("emit needs an event name"));
  const json* payload = arg(args, "payload");
  emit(event->get<std::string>(), payload ? *payload : json(nullptr), nullptr);
  return nullptr;
}

Result<json> EventHub::emit_to(const json& args) {
  const json* event = arg(args, "event");
  if (!event || !event->is_string())
    return std::unexpected(std::string("emit needs an event name"));
  const std::string* target = target_label(args);
  if (!target) return std::unexpected(std::string("emit_to needs a target"));
  const json* payload = arg(args, "payload");
  emit(event->get<std::string>(), payload ? *payload : json(nullptr), target);
  return nullptr;
}

std::uint64_t EventHub::listen(Window& window, std::string event, std::uint64_t handler) {
  auto id = next_++;
  listeners_.emplace(id, Listener{&window, std::move(event), handler});
  return id;
}

void EventHub::unlisten(const Window& window, std::string_view event, std::uint64_t id) {
  auto it = listeners_.find(id);
  if (it != listeners_.end() && it->second.window == &window && it->second.event == event)
    listeners_.erase(it);
}

void EventHub::emit(std::string_view event, const json& payload, const std::string* target) {
  // An integer too large for 64 bits goes on as the number the page's own reader makes of it.
  json plain = payload;
  ::brelvik::json::oversized_integers_to_doubles(plain);
  // Written once for every listener: {"event":...,"id":N,"payload":...} differs only in the id.
  const auto text = [](const json& v) {
    return v.dump(-1, ' ', false, json::error_handler_t::replace);
  };
  const std::string head = "{\"event\":" + text(json(event)) + ",\"id\":";
  const std::string tail = ",\"payload\":" + text(plain) + "})";
  // Chosen before the first one runs, so a window that evaluated at once and called back into
  // the hub could not change the map under the loop.
  std::vector<std::pair<Window*, std::string>> deliveries;
  for (const auto& [id, l] : listeners_) {
    if (l.event != event) continue;
    if (target && l.window->label() != *target) continue;
    deliveries.emplace_back(
        l.window, "window.__BRELVIK_INTERNALS__ && window.__BRELVIK_INTERNALS__.runCallback(" +
                      std::to_string(l.handler) + "," + head + std::to_string(id) + tail);
  }
  // A window whose page is gone refuses the script; nothing is owed to it.
  for (auto& [window, script] : deliveries) (void)window->eval(script);
}

void EventHub::forget_window(const Window& window) {
  std::erase_if(listeners_, [&](const auto& kv) { return kv.second.window == &window; });
}

}  // namespace brelvik::desktop
