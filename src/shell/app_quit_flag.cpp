#include "shell/app_quit_flag.h"

#include <cstdlib>

namespace brelvik::shell {

desktop::AppBuilder manage_app_quit_flag(desktop::AppBuilder builder) {
  return std::move(builder).manage(AppQuitFlag{});
}

AppQuitFlag& get_app_quit_flag(desktop::App& app) {
  if (auto* flag = app.state().try_get<AppQuitFlag>()) return *flag;
  // Registered at start-up before anything can ask; its absence is a wiring fault.
  std::abort();
}

}  // namespace brelvik::shell
