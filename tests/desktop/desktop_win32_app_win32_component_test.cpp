// The Win32 application in this process: its loop, work posted back from workers, exit codes,
// the close request and the placement file written at exit and restored at the next start.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "desktop/app_builder.h"
#include "desktop/win32/win32_app.h"
#include "platform/wide_text.h"
#include "shell/app_quit_flag.h"
#include "shell/close_to_tray.h"

namespace brelvik::desktop::win32 {
namespace {

std::string unique_identifier() {
  static int n = 0;
  return "brelvik.apptest." + std::to_string(GetCurrentProcessId()) + "." +
         std::to_string(GetTickCount64()) + "." + std::to_string(++n);
}

// Within the 1024 x 768 screen of Wine's display-less driver.
LaunchSpec spec_for(const std::string& id) {
  LaunchSpec spec;
  spec.identifier = id;
  spec.product_name = "Brelvik Print Test";
  WindowSpec w;
  w.label = "main";
  w.title = "Brelvik Print";
  w.width = 640;
  w.height = 480;
  w.x = 50;
  w.y = 60;
  spec.windows.push_back(w);
  return spec;
}

Win32App& win32(App& app) { return dynamic_cast<Win32App&>(app); }

// The window layer alone: these windows carry no web view, so no loader is needed beside the test.
std::expected<int, RunError> run_app(AppBuilder builder, LaunchSpec spec) {
  Win32App app(std::move(builder), std::move(spec), WebViewMode::none);
  return app.run();
}

std::filesystem::path state_file(const std::string& id) {
  return std::filesystem::path(platform::to_wide(window_state_file_path(id, ".window-state.json")));
}

std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct StateFolder {
  explicit StateFolder(std::string id) : id(std::move(id)) {}
  ~StateFolder() {
    std::error_code ec;
    std::filesystem::remove_all(state_file(id).parent_path(), ec);
  }
  std::string id;
};

TEST(Win32App, WorkFromWorkersRunsOnTheLoopAndExitGivesItsCode) {
  const std::string id = unique_identifier();
  StateFolder folder(id);
  DWORD loop_thread = GetCurrentThreadId();
  DWORD ran_on = 0;
  std::thread::id worker;
  std::vector<std::pair<bool, std::string>> answers;
  DWORD answered_on = 0;
  auto result = run_app(
      AppBuilder::with_defaults()
          .manage(std::string("managed"))
          .invoke_handler([&](InvokeCall call) {
            if (call.command != "echo") return false;
            call.app->async_runtime().spawn([&, call] {
              worker = std::this_thread::get_id();
              call.reply.resolve(call.window ? "\"main\"" : "null");
            });
            return true;
          })
          .setup([&](App& app) -> Result<void> {
            EXPECT_NE(app.state().try_get<std::string>(), nullptr);
            auto& w = win32(app);
            auto* main = w.find_window("main");
            if (main == nullptr) return std::unexpected(std::string("no main"));
            auto deliver = [&](bool ok, std::string json) {
              answered_on = GetCurrentThreadId();
              answers.emplace_back(ok, std::move(json));
              if (answers.size() == 2) app.exit(7);
            };
            w.invoke(*main, "echo", nlohmann::json::object(), deliver);
            w.invoke(*main, "nope", nlohmann::json::object(), deliver);
            app.async_runtime().spawn([&] { w.post([&] { ran_on = GetCurrentThreadId(); }); });
            return {};
          }),
      spec_for(id));
  ASSERT_TRUE(result.has_value()) << result.error().text;
  EXPECT_EQ(*result, 7);
  EXPECT_EQ(ran_on, loop_thread);
  EXPECT_EQ(answered_on, loop_thread);
  EXPECT_NE(worker, std::this_thread::get_id());
  ASSERT_EQ(answers.size(), 2u);
  std::sort(answers.begin(), answers.end());
  EXPECT_EQ(answers[0], (std::pair<bool, std::string>{false, "\"Command nope not found\""}));
  EXPECT_EQ(answers[1], (std::pair<bool, std::string>{true, "\"main\""}));
}

TEST(Win32App, AFailedSetupStepEndsTheStartWithItsText) {
  const std::string id = unique_identifier();
  StateFolder folder(id);
  auto result = run_app(AppBuilder::with_defaults().setup([](App&) -> Result<void> {
    return std::unexpected(std::string("sin bandeja"));
  }),
                        spec_for(id));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().stage, RunError::Stage::setup);
  EXPECT_EQ(result.error().text, "sin bandeja");
}

TEST(Win32App, CloseHidesTheWindowUntilTheQuitFlagIsSet) {
  const std::string id = unique_identifier();
  StateFolder folder(id);
  bool hidden_alive = false;
  bool gone_after_quit = false;
  auto result = run_app(
      shell::manage_app_quit_flag(AppBuilder::with_defaults())
          .on_window_event(shell::on_window_event)
          .setup([&](App& app) -> Result<void> {
            auto& w = win32(app);
            w.post([&] {
              HWND hwnd = w.find_window("main")->hwnd();
              SendMessageW(hwnd, WM_CLOSE, 0, 0);
              hidden_alive = IsWindow(hwnd) && !IsWindowVisible(hwnd) && w.get_window("main");
              shell::get_app_quit_flag(app).set();
              SendMessageW(hwnd, WM_CLOSE, 0, 0);
              gone_after_quit = !IsWindow(hwnd) && w.get_window("main") == nullptr;
              app.exit(0);
            });
            return {};
          }),
      spec_for(id));
  ASSERT_TRUE(result.has_value()) << result.error().text;
  EXPECT_EQ(*result, 0);
  EXPECT_TRUE(hidden_alive);
  EXPECT_TRUE(gone_after_quit);
}

AppBuilder with_window_state() {
  return AppBuilder::with_defaults().facility(WindowStateFacility{WindowStateConfig{}});
}

TEST(Win32App, PlacementWrittenAtExitMergedWithTheFileAndRestoredAtTheNextStart) {
  const std::string id = unique_identifier();
  StateFolder folder(id);
  // A window of another start stays in the file.
  std::filesystem::create_directories(state_file(id).parent_path());
  WindowStateMap other{{"other", WindowStateRecord{.width = 300, .height = 200, .x = 5, .y = 6}}};
  std::ofstream(state_file(id), std::ios::binary) << serialize_window_state(other);

  WindowStateRecord moved;
  auto first = run_app(with_window_state().setup([&](App& app) -> Result<void> {
    auto& w = win32(app);
    HWND hwnd = w.find_window("main")->hwnd();
    EXPECT_TRUE(IsWindowVisible(hwnd));
    SetWindowPos(hwnd, nullptr, 120, 90, 700, 500, SWP_NOZORDER);
    moved = w.find_window("main")->capture_state();
    app.exit(3);
    return {};
  }),
                       spec_for(id));
  ASSERT_TRUE(first.has_value()) << first.error().text;
  EXPECT_EQ(*first, 3);

  const auto text = read_text(state_file(id));
  const auto json = nlohmann::json::parse(text, nullptr, false);
  ASSERT_TRUE(json.is_object()) << text;
  ASSERT_TRUE(json.contains("main")) << text;
  EXPECT_EQ(json["main"]["x"], 120);
  EXPECT_EQ(json["main"]["y"], 90);
  EXPECT_EQ(json["main"]["visible"], true);
  auto states = parse_window_state(text);
  EXPECT_EQ(states["main"], moved);
  EXPECT_EQ(states["other"], other["other"]);

  WindowStateRecord restored;
  bool visible = false;
  auto second = run_app(with_window_state().setup([&](App& app) -> Result<void> {
    auto* main = win32(app).find_window("main");
    restored = main->capture_state();
    visible = IsWindowVisible(main->hwnd());
    // Hidden at exit: the next start keeps it hidden.
    (void)main->hide();
    app.exit(0);
    return {};
  }),
                        spec_for(id));
  ASSERT_TRUE(second.has_value()) << second.error().text;
  EXPECT_TRUE(visible);
  EXPECT_EQ(restored.x, moved.x);
  EXPECT_EQ(restored.y, moved.y);
  EXPECT_EQ(restored.width, moved.width);
  EXPECT_EQ(restored.height, moved.height);
  EXPECT_EQ(parse_window_state(read_text(state_file(id)))["main"].visible, false);

  // A window configured hidden stays hidden when it was saved hidden.
  LaunchSpec hidden = spec_for(id);
  hidden.windows[0].visible = false;
  bool shown_at_third = true;
  auto third = run_app(with_window_state().setup([&](App& app) -> Result<void> {
    shown_at_third = IsWindowVisible(win32(app).find_window("main")->hwnd());
    app.exit(0);
    return {};
  }),
                       hidden);
  ASSERT_TRUE(third.has_value());
  EXPECT_FALSE(shown_at_third);
}

}  // namespace
}  // namespace brelvik::desktop::win32
