#pragma once
// Page event listeners and their delivery: the event module's state, the same on every backend.
// A listener belongs to the page its window shows: the backend forgets a window's listeners when
// a new document replaces that page and when the window goes.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "desktop/window.h"

namespace brelvik::desktop {

class EventHub {
 public:
  // The event module's commands, with their arguments as the page API sends them. listen
  // ({event, handler}) answers the new listener's id; unlisten ({event, eventId}), emit
  // ({event, payload}) and emit_to ({target, event, payload}) answer null.
  Result<nlohmann::json> listen(Window& caller, const nlohmann::json& args);
  Result<nlohmann::json> unlisten(Window& caller, const nlohmann::json& args);
  Result<nlohmann::json> emit(const nlohmann::json& args);
  Result<nlohmann::json> emit_to(const nlohmann::json& args);

  // A listener of the page in window for event; handler is the page's callback id.
  std::uint64_t listen(Window& window, std::string event, std::uint64_t handler);
  // Only the window's own listener of that event goes.
  void unlisten(const Window& window, std::string_view event, std::uint64_t id);
  // Delivers to every listener of event, or only to those in the window labelled target, by
  // evaluating the page API's callback in the window's page.
  void emit(std::string_view event, const nlohmann::json& payload, const std::string* target);
  void forget_window(const Window& window);

 private:
  struct Listener {
    Window* window;
    std::string event;
    std::uint64_t handler;
  };
  std::uint64_t next_ = 1;
  std::map<std::uint64_t, Listener> listeners_;
};

}  // namespace brelvik::desktop
