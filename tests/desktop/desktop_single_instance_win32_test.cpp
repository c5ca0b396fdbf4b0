#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "desktop/win32/single_instance.h"
#include "platform/wide_text.h"

namespace brelvik::desktop::win32 {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

constexpr char kChildVariable[] = "BRELVIK_SINGLE_INSTANCE_CHILD";

std::string unique_identifier() {
  return "brelvik.test." + std::to_string(GetCurrentProcessId()) + "." +
         std::to_string(GetTickCount64());
}

TEST(HandOverPayload, WorkingDirectoryThenNulSeparatedArguments) {
  const HandOver h{{"C:\\Brelvik\\brelvik-print.exe", "--autostart", "", "ñandú con espacio"},
                   "C:\\Tienda"};
  const std::string payload = encode_hand_over(h);
  EXPECT_EQ(payload,
            "C:\\Tienda\0C:\\Brelvik\\brelvik-print.exe\0--autostart\0\0ñandú con espacio"s);
  EXPECT_EQ(decode_hand_over(payload), h);
  EXPECT_EQ(decode_hand_over("C:\\"), (HandOver{{}, "C:\\"}));
  EXPECT_EQ(decode_hand_over("C:\\\0a\xFF"s), (HandOver{{"a\xEF\xBF\xBD"}, "C:\\"}));
}

// The parent is the first instance; it starts this same test program again in another folder,
// and that second process must hand its arguments over and end with code 0.
TEST(SingleInstance, SecondProcessHandsOverThroughTheMutexAndTheWindow) {
  if (const char* id = std::getenv(kChildVariable); id != nullptr) {
    auto claim = SingleInstance::claim(id, current_hand_over(), [](HandOver) {});
    ASSERT_TRUE(claim.has_value()) << claim.error();
    EXPECT_EQ(claim->outcome, SingleInstance::Outcome::handed_over);
    return;
  }
  const std::string id = unique_identifier();
  std::vector<HandOver> received;
  auto claim = SingleInstance::claim(id, current_hand_over(),
                                     [&](HandOver h) { received.push_back(std::move(h)); });
  ASSERT_TRUE(claim.has_value()) << claim.error();
  ASSERT_EQ(claim->outcome, SingleInstance::Outcome::first);

  wchar_t exe[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
  const std::filesystem::path cwd = std::filesystem::temp_directory_path() / ("brelvik si " + id);
  std::filesystem::create_directories(cwd);
  std::wstring line =
      L"\"" + std::wstring(exe) +
      L"\" --gtest_filter=SingleInstance.SecondProcessHandsOverThroughTheMutexAndTheWindow"
      L" --autostart \"ñandú con espacio\"";
  SetEnvironmentVariableW(platform::to_wide(kChildVariable).c_str(), platform::to_wide(id).c_str());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(exe, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      cwd.wstring().c_str(), &si, &pi);
  SetEnvironmentVariableW(platform::to_wide(kChildVariable).c_str(), nullptr);
  ASSERT_TRUE(started) << GetLastError();
  CloseHandle(pi.hThread);

  // This thread's message loop delivers the hand-over while the child waits for its answer.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  bool exited = false;
  while (std::chrono::steady_clock::now() < deadline && !(exited && !received.empty())) {
    const DWORD r = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 100, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) exited = true;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  DWORD code = 1234;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  std::error_code ec;
  std::filesystem::remove(cwd, ec);

  ASSERT_TRUE(exited);
  EXPECT_EQ(code, 0u);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(std::filesystem::path(platform::to_wide(received[0].cwd)), cwd);
  ASSERT_EQ(received[0].argv.size(), 4u);
  EXPECT_EQ(received[0].argv[2], "--autostart");
  EXPECT_EQ(received[0].argv[3], "ñandú con espacio");
}

TEST(SingleInstance, MutexWithoutItsWindowStillEndsTheSecondStart) {
  const std::string id = unique_identifier();
  HANDLE held = CreateMutexW(nullptr, TRUE, platform::to_wide(id + "-sim").c_str());
  ASSERT_NE(held, nullptr);
  const auto start = std::chrono::steady_clock::now();
  auto claim = SingleInstance::claim(id, current_hand_over(), [](HandOver) {});
  const auto took = std::chrono::steady_clock::now() - start;
  CloseHandle(held);
  ASSERT_TRUE(claim.has_value()) << claim.error();
  EXPECT_EQ(claim->outcome, SingleInstance::Outcome::handed_over);
  EXPECT_EQ(claim->instance, nullptr);
  EXPECT_LT(took, 10s);
}

TEST(SingleInstance, TheMutexGoesWithTheInstance) {
  const std::string id = unique_identifier();
  {
    auto first = SingleInstance::claim(id, current_hand_over(), [](HandOver) {});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->outcome, SingleInstance::Outcome::first);
    ASSERT_NE(first->instance, nullptr);
    EXPECT_NE(first->instance->window(), nullptr);
  }
  auto again = SingleInstance::claim(id, current_hand_over(), [](HandOver) {});
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ(again->outcome, SingleInstance::Outcome::first);
}

}  // namespace
}  // namespace brelvik::desktop::win32
