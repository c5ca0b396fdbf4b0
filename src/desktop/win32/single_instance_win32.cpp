#include "desktop/win32/single_instance.h"

#include <shellapi.h>

#include "platform/platform_error.h"
#include "platform/wide_text.h"
#include "text/unicode.h"

namespace brelvik::desktop::win32 {
namespace {

constexpr int kFindTries = 40;
constexpr DWORD kFindPauseMs = 25;
constexpr UINT kSendTimeoutMs = 10'000;

std::string last_error_text(const char* what) {
  return std::string(what) + ": " + platform::describe_os_error(static_cast<int>(GetLastError()));
}

// Tells the running instance; whatever happens, this start is over afterwards.
void hand_over(const std::wstring& class_name, const std::wstring& title, const HandOver& mine) {
  HWND target = nullptr;
  for (int i = 0; i < kFindTries; ++i) {
    target = FindWindowExW(HWND_MESSAGE, nullptr, class_name.c_str(), title.c_str());
    if (target != nullptr) break;
    Sleep(kFindPauseMs);
  }
  if (target == nullptr) return;
  // The running instance may bring its window to the front only with our permission.
  DWORD pid = 0;
  GetWindowThreadProcessId(target, &pid);
  if (pid != 0) AllowSetForegroundWindow(pid);
  std::string payload = encode_hand_over(mine);
  COPYDATASTRUCT data{};
  data.dwData = kHandOverDataId;
  data.cbData = static_cast<DWORD>(payload.size());
  data.lpData = payload.data();
  DWORD_PTR result = 0;
  SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                      kSendTimeoutMs, &result);
}

}  // namespace

std::string encode_hand_over(const HandOver& h) {
  std::string out = h.cwd;
  for (const auto& arg : h.argv) {
    out.push_back('\0');
    out += arg;
  }
  return out;
}

HandOver decode_hand_over(std::string_view payload) {
  // Any process may send the message: its bytes are made valid UTF-8 before anyone reads them.
  HandOver h;
  std::size_t nul = payload.find('\0');
  h.cwd = text::decode_utf8_lossy(payload.substr(0, nul));
  while (nul != std::string_view::npos) {
    const std::size_t start = nul + 1;
    nul = payload.find('\0', start);
    h.argv.push_back(text::decode_utf8_lossy(payload.substr(
        start, nul == std::string_view::npos ? std::string_view::npos : nul - start)));
  }
  return h;
}

HandOver current_hand_over() {
  HandOver h;
  int n = 0;
  if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &n); argv != nullptr) {
    for (int i = 0; i < n; ++i) h.argv.push_back(platform::from_wide(argv[i]));
    LocalFree(argv);
  }
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size > 0) {
    std::wstring cwd(size, L'\0');
    const DWORD got = GetCurrentDirectoryW(size, cwd.data());
    cwd.resize(got < size ? got : 0);
    h.cwd = platform::from_wide(cwd);
  }
  return h;
}

std::expected<SingleInstance::Claim, std::string> SingleInstance::claim(
    const std::string& identifier, const HandOver& mine, Callback callback) {
  const std::wstring id = platform::to_wide(identifier);
  const std::wstring mutex_name = id + L"-sim";
  const std::wstring class_name = id + L"-sic";
  const std::wstring title = id + L"-siw";

  HANDLE mutex = CreateMutexW(nullptr, TRUE, mutex_name.c_str());
  if (mutex == nullptr) return std::unexpected(last_error_text("CreateMutexW"));
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    hand_over(class_name, title, mine);
    return Claim{Outcome::handed_over, nullptr};
  }

  std::unique_ptr<SingleInstance> self(new SingleInstance());
  self->mutex_ = mutex;
  self->callback_ = std::move(callback);
  self->class_name_ = class_name;

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &SingleInstance::window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = class_name.c_str();
  if (RegisterClassExW(&wc) == 0) return std::unexpected(last_error_text("RegisterClassExW"));
  self->window_ = CreateWindowExW(0, class_name.c_str(), title.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, wc.hInstance, self.get());
  if (self->window_ == nullptr) return std::unexpected(last_error_text("CreateWindowExW"));
  return Claim{Outcome::first, std::move(self)};
}

SingleInstance::~SingleInstance() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (!class_name_.empty()) UnregisterClassW(class_name_.c_str(), GetModuleHandleW(nullptr));
  if (mutex_ != nullptr) {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
}

LRESULT CALLBACK SingleInstance::window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (msg == WM_COPYDATA) {
    auto* self = reinterpret_cast<SingleInstance*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (self == nullptr || data == nullptr || data->dwData != kHandOverDataId) return FALSE;
    const std::string_view payload(static_cast<const char*>(data->lpData),
                                   data->lpData ? data->cbData : 0);
    // Nothing may unwind into the system's message dispatch.
    try {
      if (self->callback_) self->callback_(decode_hand_over(payload));
    } catch (...) {
    }
    return TRUE;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace brelvik::desktop::win32
