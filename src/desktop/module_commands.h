#pragma once
// The framework's own module commands ("plugin:MODULE|COMMAND") that the page API reaches: their
// table and its dispatch, and the commands that read the same on every backend. Each backend adds
// the window, web-view and monitor queries that ask its own toolkit.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/autostart.h"
#include "desktop/invoke.h"
#include "desktop/launch_plan.h"
#include "desktop/monitors.h"
#include "desktop/window.h"
#include "desktop/window_state.h"

namespace brelvik::desktop {

class EventHub;

// What the module commands ask of the running application.
class ModuleBackend {
 public:
  virtual ~ModuleBackend() = default;
  virtual const LaunchSpec& spec() const = 0;
  virtual std::vector<Window*> windows() = 0;
  // The window with this label, or null.
  virtual Window* find_window(std::string_view label) = 0;
  // False once the window's native window has gone.
  virtual bool alive(const Window& window) const = 0;
  virtual EventHub& events() = 0;
  // The window-state facility (null config when it was not registered).
  virtual const WindowStateConfig* window_state_config() const = 0;
  virtual Result<void> save_window_state(std::uint32_t flags) = 0;
  virtual Result<void> restore_window_state(Window& window, std::uint32_t flags) = 0;
  // Null when the facility was not registered.
  virtual Autostart* autostart() = 0;
};

// The ModuleBackend of a backend's application type A, whose windows are all W.
template <class A, class W>
class ModuleBackendOf final : public ModuleBackend {
 public:
  explicit ModuleBackendOf(A& app) : app_(app) {}

  const LaunchSpec& spec() const override { return app_.spec(); }
  std::vector<Window*> windows() override {
    std::vector<Window*> out;
    for (W* w : app_.windows()) out.push_back(w);
    return out;
  }
  Window* find_window(std::string_view label) override { return app_.find_window(label); }
  bool alive(const Window& window) const override { return static_cast<const W&>(window).alive(); }
  EventHub& events() override { return app_.events(); }
  const WindowStateConfig* window_state_config() const override {
    return app_.window_state_config();
  }
  Result<void> save_window_state(std::uint32_t flags) override {
    return app_.save_window_state(flags);
  }
  Result<void> restore_window_state(Window& window, std::uint32_t flags) override {
    return app_.restore_window_state(static_cast<W&>(window), flags);
  }
  Autostart* autostart() override { return app_.autostart(); }

 private:
  A& app_;
};

struct ModuleCall {
  ModuleBackend& backend;
  Window& caller;
  const nlohmann::json& args;
};

using ModuleBody = std::function<Result<nlohmann::json>(ModuleCall&)>;
using ModuleTable = std::map<std::string, ModuleBody, std::less<>>;

// A body run on the window named by the "label" argument (the caller's own without one), once it
// is known to be still there.
ModuleBody on_window(std::function<Result<nlohmann::json>(Window&)> body);

// on_window for a backend's own window type: every window its ModuleBackend gives is a W.
template <class W, class F>
ModuleBody on_window_of(F body) {
  return on_window(
      [body](Window& w) -> Result<nlohmann::json> { return body(static_cast<W&>(w)); });
}

// {"width", "height"}
nlohmann::json size_json(std::int64_t width, std::int64_t height);

// The commands alike on every backend: the app module, the window and web-view lists, the
// full-screen and visibility queries, the web view's position, the monitor list and the monitor at
// a point (from all_monitors), the event module, and the window-state and autostart facilities.
ModuleTable common_module_commands(std::vector<MonitorInfo> (*all_monitors)());

// Answers the call from table (or the framework-version query) and gives true, or gives false
// when there is no such command.
bool answer_module_command(const ModuleTable& table, ModuleBackend& backend, Window& caller,
                           std::string_view key, const InvokeArgs& args, const ReplyChannel& reply);

}  // namespace brelvik::desktop
