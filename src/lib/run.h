#pragma once
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "bridge/command_table.h"
#include "context/application_context.h"
#include "desktop/app.h"

namespace brelvik {

// The program's entry: starts the agent and gives the process exit code.
int run_entry(int argc, char** argv);

// Extra work after the setup step, for programs that drive the agent (the end-to-end tests).
struct RunHooks {
  std::function<void(desktop::App&)> after_setup;
  // Replaces command bodies before they are registered (a test agent keeps its probes local).
  std::function<void(bridge::CommandBodies&)> adjust_commands;
  // Replaces the context builder (a test shows how a failing build ends the start).
  std::function<std::expected<context::ApplicationContext, std::string>(
      std::unique_ptr<context::AssetProvider>)>
      build_context;
};

// The start-up routine: configures the desktop layer, builds the context on its own thread,
// then builds the application and runs it until it exits; gives the exit code.
int run(int argc, char** argv, RunHooks hooks = {});

}  // namespace brelvik
