// brelvik-print.exe itself under Wine, beside the fake WebView2 loader: it starts and shows its
// window, closing hides it, a second start hands over to the first (which shows its window again)
// and ends with 0, the tray's quit ends it with 0 and writes the placement, which the next start
// restores.
// One test: every start shares the program's single-instance names and placement file.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "build_config.h"
#include "desktop/win32/win32_window.h"
#include "fixtures/win32_program.h"
#include "platform/wide_text.h"

namespace {

using namespace std::chrono_literals;
using brelvik::platform::to_wide;
using brelvik::test::eventually;
using brelvik::test::window_of;
using Started = brelvik::test::Win32Program;

bool start(Started& s, const std::wstring& args) {
  return s.start(brelvik::test::windows_path(BRELVIK_PROGRAM_WITH_FAKE_WEBVIEW2), args);
}

// The tray's menu commands are numbered from 100 in menu order; "Salir completamente" is the
// seventh entry.
constexpr WPARAM kQuitCommand = 100 + 6;

std::filesystem::path state_file() {
  return std::filesystem::path(to_wide(brelvik::desktop::win32::window_state_file_path(
      brelvik::build::kIdentifier, ".window-state.json")));
}

TEST(BrelvikPrintExe, StartHandOverCloseQuitAndRestoredPlacement) {
  std::error_code ec;
  std::filesystem::remove(state_file(), ec);
  Started first;
  ASSERT_TRUE(start(first, L"")) << GetLastError();
  HWND window = nullptr;
  ASSERT_TRUE(eventually([&] {
    window = window_of(first.pid());
    return window != nullptr && IsWindowVisible(window);
  })) << "the first start shows no window";
  wchar_t title[128] = {};
  GetWindowTextW(window, title, 128);
  EXPECT_STREQ(title, L"Brelvik Print \u00b7 Impresor Autom\u00e1tico");

  // The close button hides the window; the agent lives on.
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(eventually([&] { return !IsWindowVisible(window); }, 10s));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(first.running());
  EXPECT_TRUE(IsWindow(window));

  Started second;
  ASSERT_TRUE(start(second, L"--autostart")) << GetLastError();
  EXPECT_EQ(second.wait(30'000), std::optional<DWORD>(0));
  EXPECT_TRUE(eventually([&] { return IsWindowVisible(window) != FALSE; }, 10s))
      << "the hand-over did not bring the window back";
  EXPECT_TRUE(first.running());

  // Moved, then ended from the tray: the placement goes to the file.
  ASSERT_TRUE(SetWindowPos(window, nullptr, 130, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  RECT moved{};
  GetWindowRect(window, &moved);
  HWND tray = window_of(first.pid(), L"BrelvikPrintTray");
  ASSERT_NE(tray, nullptr) << "the shell's tray was not built";
  PostMessageW(tray, WM_COMMAND, kQuitCommand, 0);
  EXPECT_EQ(first.wait(30'000), std::optional<DWORD>(0));
  std::ifstream in(state_file(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const auto json = nlohmann::json::parse(text.str(), nullptr, false);
  ASSERT_TRUE(json.is_object() && json.contains("main")) << text.str();
  EXPECT_EQ(json["main"]["x"], moved.left);
  EXPECT_EQ(json["main"]["y"], moved.top);
  EXPECT_EQ(json["main"]["visible"], true);

  Started again;
  ASSERT_TRUE(start(again, L"")) << GetLastError();
  HWND restored = nullptr;
  ASSERT_TRUE(eventually([&] {
    restored = window_of(again.pid());
    return restored != nullptr && IsWindowVisible(restored);
  }));
  RECT at{};
  GetWindowRect(restored, &at);
  EXPECT_EQ(at.left, moved.left);
  EXPECT_EQ(at.top, moved.top);
  EXPECT_EQ(at.right - at.left, moved.right - moved.left);
  again.stop();
  std::filesystem::remove(state_file(), ec);
}

}  // namespace
