#include "ui_thread.h"

#include <windows.h>

#include <atomic>

namespace brelvik::fake_webview2 {
namespace {

constexpr UINT kRun = WM_APP + 77;
std::atomic<DWORD> g_thread{0};
std::atomic<HWND> g_window{nullptr};

LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == kRun) {
    auto* fn = reinterpret_cast<std::function<void()>*>(lparam);
    // The host's loop must not see an exception come out of its dispatch.
    try {
      (*fn)();
    } catch (...) {
    }
    delete fn;
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

bool bind_ui_thread() {
  const DWORD self = GetCurrentThreadId();
  DWORD expected = 0;
  if (!g_thread.compare_exchange_strong(expected, self)) return expected == self;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"BrelvikFakeWebView2";
  RegisterClassExW(&wc);
  g_window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             wc.hInstance, nullptr);
  return g_window.load() != nullptr;
}

bool on_ui_thread() { return GetCurrentThreadId() == g_thread.load(); }

bool post_to_ui(std::function<void()> fn) {
  HWND w = g_window.load();
  if (w == nullptr) return false;
  auto* job = new std::function<void()>(std::move(fn));
  if (!PostMessageW(w, kRun, 0, reinterpret_cast<LPARAM>(job))) {
    delete job;
    return false;
  }
  return true;
}

}  // namespace brelvik::fake_webview2
