#pragma once
#include <functional>

#include "desktop/app.h"

namespace brelvik {

// The program's entry: starts the agent and gives the process exit code.
int run_entry(int argc, char** argv);

// Extra work after the setup step, for programs that drive the agent (the end-to-end tests).
struct RunHooks {
  std::function<void(desktop::App&)> after_setup;
};

// The start-up routine: configures the desktop layer, builds the context on its own thread,
// then builds the application and runs it until it exits; gives the exit code.
int run(int argc, char** argv, RunHooks hooks = {});

}  // namespace brelvik
