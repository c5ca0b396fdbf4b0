#pragma once
// Page event listeners and their delivery: the event module's state.
#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace brelvik::desktop::gtk {

class GtkApp;
class GtkAppWindow;

class EventHub {
 public:
  explicit EventHub(GtkApp& app) : app_(app) {}
  // A listener of the page in window for event; handler is the page's callback id.
  std::uint64_t listen(GtkAppWindow& window, std::string event, std::uint64_t handler);
  void unlisten(GtkAppWindow& window, std::string_view event, std::uint64_t id);
  // Delivers to every listener of event, or only to those in the window labelled target.
  void emit(std::string_view event, const nlohmann::json& payload, const std::string* target);
  void forget_window(GtkAppWindow& window);

 private:
  struct Listener {
    GtkAppWindow* window;
    std::string event;
    std::uint64_t handler;
  };
  GtkApp& app_;
  std::uint64_t next_ = 1;
  std::map<std::uint64_t, Listener> listeners_;
};

}  // namespace brelvik::desktop::gtk
