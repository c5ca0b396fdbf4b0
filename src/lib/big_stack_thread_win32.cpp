#include "lib/big_stack_thread.h"

#include <windows.h>

#include "platform/platform_error.h"

namespace brelvik {

namespace {

struct Job {
  std::function<void()> fn;
};

DWORD WINAPI thread_main(LPVOID arg) {
  static_cast<Job*>(arg)->fn();
  return 0;
}

}  // namespace

// The name is for debuggers only; Windows gets none.
std::expected<void, std::string> run_on_thread(std::size_t stack_size, const char*,
                                               std::function<void()> job) {
  Job j{std::move(job)};
  // The size is a reservation: pages are committed only as the stack grows.
  HANDLE thread = CreateThread(nullptr, stack_size, &thread_main, &j,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr)
    return std::unexpected(platform::describe_os_error(static_cast<int>(GetLastError())));
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return {};
}

}  // namespace brelvik
