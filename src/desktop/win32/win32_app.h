#pragma once
// The Win32 application: the message loop on the main thread, its windows, the single instance,
// the registry autostart and the saved window placement.
#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/app.h"
#include "desktop/app_builder.h"
#include "desktop/invoke.h"
#include "desktop/launch_plan.h"
#include "desktop/win32/registry_autostart.h"
#include "desktop/win32/single_instance.h"
#include "desktop/win32/win32_tray.h"
#include "desktop/win32/win32_window.h"
#include "desktop/window_state.h"

namespace brelvik::desktop::win32 {

// Whether windows get their WebView2 web view. Tests of the window layer alone go without.
enum class WebViewMode { webview2, none };

class Win32App final : public App {
 public:
  Win32App(AppBuilder builder, LaunchSpec spec, WebViewMode web_view = WebViewMode::webview2);
  ~Win32App() override;
  Win32App(const Win32App&) = delete;
  Win32App& operator=(const Win32App&) = delete;

  Window* get_window(std::string_view label) override { return find_window(label); }
  void exit(int code) override;
  AsyncRuntime& async_runtime() override { return *runtime_; }
  Autostart* autostart() override { return autostart_.get(); }
  // The notification-area icon with the shell's menu; its events come on the loop thread.
  Result<void> build_tray(TrayIconSpec spec) override;
  const platform::RgbaImage* default_window_icon() const override {
    return spec_.default_window_icon ? &*spec_.default_window_icon : nullptr;
  }

  // Claims the single instance (a second start hands over and gives 0 before it made any
  // window), creates the windows, runs the setup step and then the loop until exit.
  std::expected<int, RunError> run();

  // Runs fn on the loop thread. Any thread may call it: fn is queued and the loop woken with
  // PostMessageW. Work posted once the loop has ended is dropped.
  void post(std::function<void()> fn);
  // A command call from a page of window, already admitted by the web view's host: the command
  // handler answers on any thread and deliver gets the answer on the loop thread.
  void invoke(Win32Window& window, std::string command, InvokeArgs args,
              std::function<void(bool ok, std::string json)> deliver);

  Win32Window* find_window(std::string_view label);
  std::vector<Win32Window*> windows() const;
  const LaunchSpec& spec() const { return spec_; }
  DWORD loop_thread() const { return loop_thread_; }

  // Window-state facility (null config when it was not registered).
  const WindowStateConfig* window_state_config() const {
    return window_state_ ? &*window_state_ : nullptr;
  }
  std::string window_state_path() const;
  Result<void> save_window_state(std::uint32_t flags);
  Result<void> restore_window_state(Win32Window& window, std::uint32_t flags);

 private:
  static LRESULT CALLBACK loop_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  Result<void> create_window(const WindowSpec& spec);
  void dispatch_window_event(Win32Window& window, WindowEvent& event);
  void drain_posted();
  void finish_exit();
  void close_down();
  std::optional<WindowStateRecord> saved_state(std::string_view label) const;
  // The web view of a new window, with the relay and the page scripts.
  Result<void> attach_web_view(Win32Window& window, const WindowSpec& spec);
  // One message of a page: checked against the document that sent it, admitted, then run.
  void handle_web_message(Win32Window& window, WebMessage message);
  // The framework's own "plugin:" commands; false when there is no such command.
  bool handle_module_command(Win32Window& caller, std::string_view key, const InvokeArgs& args,
                             const ReplyChannel& reply);
  // A reply channel whose answers reach deliver on the loop thread.
  ReplyChannel loop_channel(std::function<void(bool ok, std::string json)> deliver);

  AppBuilder builder_;
  LaunchSpec spec_;
  WebViewMode web_view_mode_;
  // The relay's key: a call without it is not from the relay of one of our pages.
  std::string invoke_key_;
  bool com_initialized_ = false;
  std::unique_ptr<WebView2Runtime> web_runtime_;
  std::optional<WindowStateConfig> window_state_;
  std::unique_ptr<RegistryAutostart> autostart_;
  SecondInstanceCallback second_instance_;
  std::unique_ptr<SingleInstance> instance_;
  DWORD loop_thread_ = 0;
  // The hidden message window that receives posted work and the exit request.
  HWND loop_window_ = nullptr;
  std::mutex posted_mutex_;
  std::deque<std::function<void()>> posted_;
  bool loop_ended_ = false;
  std::vector<std::unique_ptr<Win32Window>> windows_;
  std::unique_ptr<Win32Tray> tray_;
  // Check items whose mark the tray shows; detached when the tray goes.
  std::vector<std::shared_ptr<CheckMenuItem>> tray_checks_;
  // States of windows already closed, written with the others at exit.
  WindowStateMap closed_states_;
  bool started_ = false;
  bool exiting_ = false;
  std::optional<int> pending_exit_;
  int exit_code_ = 0;
  // Last member: destroyed first, so no worker outlives what it may post to.
  std::unique_ptr<AsyncRuntime> runtime_;
};

}  // namespace brelvik::desktop::win32
