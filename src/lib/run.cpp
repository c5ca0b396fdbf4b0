#include "lib/run.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "bridge/invoke_dispatch.h"
#include "context/application_context.h"
#include "desktop/app_builder.h"
#include "lib/big_stack_thread.h"
#include "lib/command_registration.h"
#include "lib/program_assets.h"
#include "shell/app_quit_flag.h"
#include "shell/close_to_tray.h"
#include "shell/main_window.h"
#include "shell/tray_menu.h"

namespace brelvik {

namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;
constexpr int kStartFailure = 101;

int fail(const std::string& line) {
  std::fputs((line + "\n").c_str(), stderr);
  return kStartFailure;
}

}  // namespace

int run_entry(int argc, char** argv) { return run(argc, argv); }

int run(int argc, char** argv, RunHooks hooks) {
  using namespace desktop;
  AppBuilder builder = AppBuilder::with_defaults();
  builder = shell::manage_app_quit_flag(std::move(builder));
  builder = std::move(builder).facility(
      SingleInstanceFacility{[](App& app, std::vector<std::string> args, std::string cwd) {
        shell::on_second_instance(app, args, cwd);
      }});
  // Nothing reads the argument: a start at login behaves like any other start.
  builder = std::move(builder).facility(AutostartFacility{{"--autostart"}});
  builder = std::move(builder).facility(
      WindowStateFacility{WindowStateConfig{.filename = ".window-state.json",
                                            .flags = bits(StateFlags::all),
                                            .denylist = {},
                                            .skip_initial_state = {}}});
  builder =
      std::move(builder).setup([after = std::move(hooks.after_setup)](App& app) -> Result<void> {
        if (auto tray = shell::setup_tray(app); !tray) return tray;
        if (after) after(app);
        return {};
      });
  builder = std::move(builder).on_window_event(shell::on_window_event);
  bridge::CommandBodies bodies = make_command_bodies();
  if (hooks.adjust_commands) hooks.adjust_commands(bodies);
  builder = std::move(builder).invoke_handler(bridge::make_command_handler(std::move(bodies)));

  std::unique_ptr<context::AssetProvider> assets = program_assets();

  std::optional<context::ApplicationContext> ctx;
  // Why the build failed, for the fatal line; empty while it has not.
  std::string context_error;
  auto thread = run_on_thread(kContextStack, "brelvik-context", [&] {
    try {
      auto built = hooks.build_context ? hooks.build_context(std::move(assets))
                                       : context::build_application_context(std::move(assets));
      if (built)
        ctx.emplace(std::move(*built));
      else
        context_error = std::move(built.error());
    } catch (const std::exception& e) {
      context_error = e.what();
    } catch (...) {
      context_error = "unknown error";
    }
  });
  if (!thread) return fail("unable to create thread with 8MiB stack: " + thread.error());
  if (!ctx)
    return fail("the generated application context failed during creation: " + context_error);

  auto result = std::move(builder).run(std::move(*ctx), argc, argv);
  if (!result) {
    if (result.error().stage == RunError::Stage::setup)
      return fail("Failed to setup app: " + result.error().text);
    return fail("error al iniciar Brelvik Print: " + result.error().text);
  }
  return *result;
}

}  // namespace brelvik
