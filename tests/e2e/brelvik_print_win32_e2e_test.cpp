// brelvik-print.exe itself under Wine: it starts and shows its window, closing hides it, a second
// start hands over to the first (which shows its window again) and ends with 0, the tray's quit
// ends it with 0 and writes the placement, which the next start restores.
// One test: every start shares the program's single-instance names and placement file.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "build_config.h"
#include "desktop/win32/win32_window.h"
#include "platform/wide_text.h"

namespace {

using namespace std::chrono_literals;
using brelvik::platform::to_wide;

// The program's path as this (Windows) process names it: Wine maps the build machine's root to Z:.
std::wstring program_path() {
  std::string p = BRELVIK_PROGRAM;
  if (!p.empty() && p[0] == '/') {
    for (char& c : p)
      if (c == '/') c = '\\';
    p = "Z:" + p;
  }
  return to_wide(p);
}

struct Started {
  PROCESS_INFORMATION pi{};
  ~Started() { stop(); }
  void stop() {
    if (pi.hProcess == nullptr) return;
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(pi.hProcess, 1);
      WaitForSingleObject(pi.hProcess, 10'000);
    }
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    pi = {};
  }
  bool running() const { return WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT; }
  // The exit code, or nothing when it did not end within the time.
  std::optional<DWORD> wait(DWORD ms) const {
    if (WaitForSingleObject(pi.hProcess, ms) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    return code;
  }
};

bool start(Started& s, const std::wstring& args) {
  const std::wstring exe = program_path();
  std::wstring line = L"\"" + exe + L"\" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  return CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &si, &s.pi) != FALSE;
}

// The top-level window of class cls of process pid: the agent's window, or its tray's.
HWND window_of(DWORD pid, const wchar_t* cls_name = L"BrelvikPrintWindow") {
  struct Find {
    DWORD pid;
    const wchar_t* cls;
    HWND found;
  } find{pid, cls_name, nullptr};
  EnumWindows(
      [](HWND hwnd, LPARAM lp) -> BOOL {
        auto* f = reinterpret_cast<Find*>(lp);
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        wchar_t cls[64] = {};
        GetClassNameW(hwnd, cls, 64);
        if (owner == f->pid && std::wstring(cls) == f->cls) {
          f->found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// The tray's menu commands are numbered from 100 in menu order; "Salir completamente" is the
// seventh entry.
constexpr WPARAM kQuitCommand = 100 + 6;

std::filesystem::path state_file() {
  return std::filesystem::path(to_wide(brelvik::desktop::win32::window_state_file_path(
      brelvik::build::kIdentifier, ".window-state.json")));
}

template <class F>
bool eventually(F condition, std::chrono::milliseconds limit = 30s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return condition();
}

TEST(BrelvikPrintExe, StartHandOverCloseQuitAndRestoredPlacement) {
  std::error_code ec;
  std::filesystem::remove(state_file(), ec);
  Started first;
  ASSERT_TRUE(start(first, L"")) << GetLastError();
  HWND window = nullptr;
  ASSERT_TRUE(eventually([&] {
    window = window_of(first.pi.dwProcessId);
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
  HWND tray = window_of(first.pi.dwProcessId, L"BrelvikPrintTray");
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
    restored = window_of(again.pi.dwProcessId);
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
