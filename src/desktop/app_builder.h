#pragma once
// Configures the application step by step, then builds it and runs its event loop.
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/app.h"
#include "desktop/invoke.h"
#include "desktop/launch_plan.h"
#include "desktop/window_event.h"
#include "desktop/window_state.h"

namespace brelvik::desktop {

using SetupStep = std::function<Result<void>(App&)>;
using WindowEventHandler = std::function<void(App&, Window&, WindowEvent&)>;
// Answers a call and gives true, or gives false for a name it does not know.
using CommandHandler = std::function<bool(InvokeCall)>;
using SecondInstanceCallback =
    std::function<void(App&, std::vector<std::string> argv, std::string cwd)>;

// A second start hands its argument list and working directory to the running instance.
struct SingleInstanceFacility {
  SecondInstanceCallback callback;
};
// Start at login, with these arguments on the registered command line.
struct AutostartFacility {
  std::vector<std::string> args;
};
// Saved window placement.
struct WindowStateFacility {
  WindowStateConfig config;
};

struct RunError {
  enum class Stage { build, setup };
  Stage stage = Stage::build;
  std::string text;
};

class AppBuilder {
 public:
  static AppBuilder with_defaults() { return AppBuilder(); }

  // One value per type; a second value of a type already registered is dropped.
  template <class T>
  AppBuilder manage(T value) && {
    managed_.push_back([v = std::make_shared<T>(std::move(value))](ManagedState& s) mutable {
      s.manage(std::move(*v));
    });
    return std::move(*this);
  }
  // Each facility once; registering one again replaces its configuration.
  AppBuilder facility(SingleInstanceFacility f) && {
    single_instance_ = std::move(f);
    return std::move(*this);
  }
  AppBuilder facility(AutostartFacility f) && {
    autostart_ = std::move(f);
    return std::move(*this);
  }
  AppBuilder facility(WindowStateFacility f) && {
    window_state_ = std::move(f);
    return std::move(*this);
  }
  AppBuilder setup(SetupStep step) && {
    setup_ = std::move(step);
    return std::move(*this);
  }
  AppBuilder on_window_event(WindowEventHandler handler) && {
    window_event_handlers_.push_back(std::move(handler));
    return std::move(*this);
  }
  AppBuilder invoke_handler(CommandHandler handler) && {
    command_handler_ = std::move(handler);
    return std::move(*this);
  }

  // Builds the application and runs its event loop; gives the exit code once the application has
  // exited. Implemented by the desktop backend.
  std::expected<int, RunError> run(LaunchSpec spec, int argc, char** argv) &&;
  std::expected<int, RunError> run(context::ApplicationContext context, int argc, char** argv) && {
    return std::move(*this).run(launch_spec_from_context(std::move(context)), argc, argv);
  }

  // What the backend takes over.
  std::vector<std::function<void(ManagedState&)>> managed_;
  std::optional<SingleInstanceFacility> single_instance_;
  std::optional<AutostartFacility> autostart_;
  std::optional<WindowStateFacility> window_state_;
  SetupStep setup_;
  std::vector<WindowEventHandler> window_event_handlers_;
  CommandHandler command_handler_;

 private:
  AppBuilder() = default;
};

}  // namespace brelvik::desktop
