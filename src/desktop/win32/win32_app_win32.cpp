#include "desktop/win32/win32_app.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "context/admission.h"
#include "desktop/script_call.h"
#include "platform/platform_error.h"
#include "platform/wide_text.h"

namespace brelvik::desktop::win32 {
namespace {

constexpr wchar_t kLoopClass[] = L"BrelvikPrintLoop";
constexpr UINT kRunPosted = WM_APP + 10;
constexpr UINT kExitRequest = WM_APP + 11;
constexpr UINT_PTR kExitTimer = 1;

std::string last_error_text(const char* what) {
  return std::string(what) + ": " + platform::describe_os_error(static_cast<int>(GetLastError()));
}

std::filesystem::path native_path(const std::string& utf8) {
  return std::filesystem::path(platform::to_wide(utf8));
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(native_path(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

Win32App::Win32App(AppBuilder builder, LaunchSpec spec, WebViewMode web_view)
    : builder_(std::move(builder)),
      spec_(std::move(spec)),
      web_view_mode_(web_view),
      invoke_key_(new_invoke_key()),
      runtime_(make_async_runtime()) {
  for (auto& reg : builder_.managed_) reg(state());
  if (builder_.single_instance_) second_instance_ = builder_.single_instance_->callback;
  if (builder_.autostart_) {
    std::string name = spec_.product_name.empty() ? spec_.identifier : spec_.product_name;
    autostart_ = std::make_unique<RegistryAutostart>(std::move(name), current_executable_path(),
                                                     builder_.autostart_->args);
  }
  if (builder_.window_state_) window_state_ = builder_.window_state_->config;
}

Win32App::~Win32App() {
  // Workers first: a reply still on its way may post, and must find the queue.
  runtime_.reset();
  close_down();
  if (loop_window_ != nullptr) DestroyWindow(loop_window_);
  if (com_initialized_) CoUninitialize();
}

Win32Window* Win32App::find_window(std::string_view label) {
  for (auto& w : windows_)
    if (w->hwnd() != nullptr && w->label() == label) return w.get();
  return nullptr;
}

std::vector<Win32Window*> Win32App::windows() const {
  std::vector<Win32Window*> out;
  for (const auto& w : windows_)
    if (w->hwnd() != nullptr) out.push_back(w.get());
  return out;
}

void Win32App::post(std::function<void()> fn) {
  HWND target = nullptr;
  {
    std::lock_guard lock(posted_mutex_);
    if (loop_ended_ || loop_window_ == nullptr) return;
    posted_.push_back(std::move(fn));
    target = loop_window_;
  }
  // One wake-up may carry several queued jobs; a lost one (full queue) is made up by the next.
  PostMessageW(target, kRunPosted, 0, 0);
}

void Win32App::drain_posted() {
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard lock(posted_mutex_);
      if (posted_.empty()) return;
      fn = std::move(posted_.front());
      posted_.pop_front();
    }
    // Nothing may unwind into the system's message dispatch.
    try {
      fn();
    } catch (...) {
    }
  }
}

void Win32App::exit(int code) {
  HWND target = nullptr;
  {
    std::lock_guard lock(posted_mutex_);
    if (loop_ended_) return;
    target = loop_window_;
  }
  if (target != nullptr) PostMessageW(target, kExitRequest, static_cast<WPARAM>(code), 0);
}

ReplyChannel Win32App::loop_channel(std::function<void(bool ok, std::string json)> deliver) {
  auto shared = std::make_shared<std::function<void(bool, std::string)>>(std::move(deliver));
  return ReplyChannel([this, shared](bool ok, std::string json) {
    post([shared, ok, json = std::move(json)]() mutable { (*shared)(ok, std::move(json)); });
  });
}

void Win32App::invoke(Win32Window& window, std::string command, InvokeArgs args,
                      std::function<void(bool ok, std::string json)> deliver) {
  ReplyChannel channel = loop_channel(std::move(deliver));
  bool handled = false;
  if (builder_.command_handler_) {
    InvokeCall call{command, std::move(args), &window, this, channel};
    handled = builder_.command_handler_(std::move(call));
  }
  if (!handled) channel.reject(context::command_not_found(command));
}

LRESULT CALLBACK Win32App::loop_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
  auto* self = reinterpret_cast<Win32App*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wparam, lparam);
  switch (msg) {
    case kRunPosted:
      self->drain_posted();
      return 0;
    case kExitRequest:
      // The first request wins. It is taken on a timer, which the loop delivers only when no
      // posted message waits: the reply of the command that asked for the exit goes out first.
      if (!self->exiting_ && !self->pending_exit_) {
        self->pending_exit_ = static_cast<int>(wparam);
        SetTimer(hwnd, kExitTimer, USER_TIMER_MINIMUM, nullptr);
      }
      return 0;
    case WM_TIMER:
      if (wparam == kExitTimer) {
        KillTimer(hwnd, kExitTimer);
        if (!self->exiting_ && self->pending_exit_) {
          self->exit_code_ = *self->pending_exit_;
          self->finish_exit();
        }
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

void Win32App::finish_exit() {
  exiting_ = true;
  if (window_state_) (void)save_window_state(window_state_->flags);
  close_down();
  PostQuitMessage(exit_code_);
}

// Windows go, and nothing posted later runs.
void Win32App::close_down() {
  exiting_ = true;
  {
    std::lock_guard lock(posted_mutex_);
    loop_ended_ = true;
    posted_.clear();
  }
  // The icon leaves the notification area with the windows.
  for (auto& check : tray_checks_) check->attach_view({});
  tray_checks_.clear();
  tray_.reset();
  for (auto& w : windows_) events_.forget_window(*w);
  windows_.clear();
  // After the web views it made.
  web_runtime_.reset();
  instance_.reset();
}

void Win32App::dispatch_window_event(Win32Window& window, WindowEvent& event) {
  for (auto& h : builder_.window_event_handlers_) h(*this, window, event);
  if (event.kind() != WindowEventKind::close_requested || event.close_prevented()) return;
  // The window goes once this returns: its placement is kept for the file written at exit.
  if (window_state_ && !exiting_)
    closed_states_[std::string(window.label())] = window.capture_state();
  events_.forget_window(window);
}

std::string Win32App::window_state_path() const {
  return window_state_file_path(spec_.identifier, window_state_
                                                      ? window_state_->filename
                                                      : std::string(".window-state.json"));
}

std::optional<WindowStateRecord> Win32App::saved_state(std::string_view label) const {
  const std::string path = window_state_path();
  if (path.empty()) return std::nullopt;
  auto text = read_file(path);
  if (!text) return std::nullopt;
  auto states = parse_window_state(*text);
  auto it = states.find(label);
  if (it == states.end()) return std::nullopt;
  return it->second;
}

Result<void> Win32App::save_window_state(std::uint32_t flags) {
  if (!window_state_)
    return std::unexpected(std::string("el estado de las ventanas no está activo"));
  const std::string path = window_state_path();
  if (path.empty())
    return std::unexpected(std::string("no se encontró la carpeta de datos de la aplicación"));
  WindowStateMap states;
  if (auto text = read_file(path)) states = parse_window_state(*text);
  for (auto& [label, r] : closed_states_) states[label] = r;
  const auto& deny = window_state_->denylist;
  for (auto& w : windows_) {
    if (w->hwnd() == nullptr) continue;
    std::string label(w->label());
    if (std::find(deny.begin(), deny.end(), label) != deny.end()) continue;
    // Only the parts asked for change; the rest keeps what the file had.
    merge_window_state(states[label], w->capture_state(), flags);
  }
  const std::filesystem::path file = native_path(path);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path tmp = file;
  tmp += L".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << serialize_window_state(states);
    out.flush();
    if (!out) return std::unexpected("no se pudo escribir " + path + ".tmp");
  }
  // The old file stays whole until the new one replaces it.
  if (!MoveFileExW(tmp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return std::unexpected("no se pudo escribir " + path + ": " + last_error_text("MoveFileExW"));
  return {};
}

Result<void> Win32App::restore_window_state(Win32Window& window, std::uint32_t flags) {
  if (auto saved = saved_state(window.label())) window.apply_state(*saved, flags);
  return {};
}

Result<void> Win32App::create_window(const WindowSpec& ws) {
  // Created hidden: the saved placement goes on before the window is first seen.
  WindowSpec hidden = ws;
  hidden.visible = false;
  auto created = Win32Window::create(
      hidden, [this](Win32Window& w, WindowEvent& e) { dispatch_window_event(w, e); });
  if (!created)
    return std::unexpected("no se pudo crear la ventana " + ws.label + ": " + created.error());
  windows_.push_back(std::move(*created));
  Win32Window& win = *windows_.back();

  // Shown when the saved state says visible or when nothing is saved yet (or when its
  // configuration says so).
  bool show = ws.visible;
  bool maximized = ws.maximized;
  if (window_state_) {
    const auto& skip = window_state_->skip_initial_state;
    if (std::find(skip.begin(), skip.end(), ws.label) == skip.end()) {
      if (auto saved = saved_state(ws.label)) {
        win.apply_state(*saved, window_state_->flags & ~bits(StateFlags::visible));
        if (has(window_state_->flags, StateFlags::visible) && saved->visible) show = true;
        if (has(window_state_->flags, StateFlags::maximized)) maximized = saved->maximized;
      } else {
        show = true;
      }
    }
  }
  if (web_view_mode_ == WebViewMode::webview2) {
    if (auto r = attach_web_view(win, ws); !r) return r;
    if (auto r = win.navigate(ws.url); !r) return r;
  }
  if (show) {
    if (maximized && !win.is_fullscreen().value_or(false))
      ShowWindow(win.hwnd(), SW_SHOWMAXIMIZED);
    else
      (void)win.show();
    if (ws.focus) (void)win.set_focus();
  }
  return {};
}

std::expected<int, RunError> Win32App::run() {
  loop_thread_ = GetCurrentThreadId();
  // A second start hands its arguments over and ends with 0 before it ever made a window.
  if (second_instance_) {
    auto claim = SingleInstance::claim(spec_.identifier, current_hand_over(), [this](HandOver h) {
      if (second_instance_ && started_ && !exiting_)
        second_instance_(*this, std::move(h.argv), std::move(h.cwd));
    });
    if (!claim) return std::unexpected(RunError{RunError::Stage::build, claim.error()});
    if (claim->outcome == SingleInstance::Outcome::handed_over) return 0;
    instance_ = std::move(claim->instance);
  }

  static const ATOM loop_class = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Win32App::loop_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kLoopClass;
    return RegisterClassExW(&wc);
  }();
  if (loop_class == 0)
    return std::unexpected(RunError{RunError::Stage::build, last_error_text("RegisterClassExW")});

  // Before anything may post: replies and exit requests reach the loop from here on.
  HWND loop_window = CreateWindowExW(0, kLoopClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     GetModuleHandleW(nullptr), this);
  if (loop_window == nullptr)
    return std::unexpected(RunError{RunError::Stage::build, last_error_text("CreateWindowExW")});
  {
    std::lock_guard lock(posted_mutex_);
    loop_window_ = loop_window;
  }

  // The web view's objects live in this thread's single-threaded apartment.
  if (web_view_mode_ == WebViewMode::webview2 && !com_initialized_) {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr) && hr != RPC_E_CHANGED_MODE)
      return std::unexpected(
          RunError{RunError::Stage::build,
                   "CoInitializeEx: " + platform::describe_os_error(static_cast<int>(hr))});
    com_initialized_ = SUCCEEDED(hr);
  }

  started_ = true;
  for (const auto& w : spec_.windows) {
    if (auto r = create_window(w); !r) {
      close_down();
      return std::unexpected(RunError{RunError::Stage::build, r.error()});
    }
  }
  if (spec_.assets) spec_.assets->setup(*this);
  if (builder_.setup_) {
    if (auto r = builder_.setup_(*this); !r) {
      close_down();
      return std::unexpected(RunError{RunError::Stage::setup, r.error()});
    }
  }

  // A tray application lives on without a visible window: only an exit ends the loop.
  MSG msg;
  BOOL got;
  while ((got = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
    if (got == -1) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (!exiting_) close_down();
  return exit_code_;
}

}  // namespace brelvik::desktop::win32
