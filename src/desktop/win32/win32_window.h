#pragma once
// A top-level Win32 window as the shell sees it, its saved placement and the web view that fills
// its client area.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/launch_plan.h"
#include "desktop/win32/webview2_host.h"
#include "desktop/window.h"
#include "desktop/window_event.h"
#include "desktop/window_state.h"

namespace brelvik::desktop::win32 {

class Win32Window final : public Window {
 public:
  using EventHandler = std::function<void(Win32Window&, WindowEvent&)>;

  // Creates the window on the calling thread, whose message loop then serves it. Shown when the
  // spec says visible.
  static Result<std::unique_ptr<Win32Window>> create(const WindowSpec& spec, EventHandler on_event);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  std::string_view label() const override { return label_; }
  Result<void> show() override;
  Result<void> hide() override;
  Result<void> unminimize() override;
  Result<void> set_focus() override;
  Result<bool> is_fullscreen() const override { return fullscreen_; }
  Result<void> set_fullscreen(bool fullscreen) override;
  Result<bool> is_visible() const override;
  // Both fail while the window carries no web view.
  Result<void> eval(std::string_view script) override;
  // A bare path is an asset of the local origin.
  Result<void> navigate(std::string_view url) override;

  // The web view that fills the window from now on, sized to it and shown with it.
  void attach_web_view(std::unique_ptr<WebView2Host> host);
  WebView2Host* web_view() const { return web_view_.get(); }

  // Placement in logical pixels: x and y the frame's position, width and height the content's.
  WindowStateRecord capture_state() const;
  void apply_state(const WindowStateRecord& record, std::uint32_t flags);

  HWND hwnd() const { return hwnd_; }
  // False once the system window has been destroyed.
  bool alive() const { return hwnd_ != nullptr; }
  // Device pixels per logical pixel.
  double scale() const;

 private:
  Win32Window() = default;
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT msg, WPARAM wparam, LPARAM lparam);

  HWND hwnd_ = nullptr;
  std::string label_;
  std::optional<double> min_width_, min_height_, max_width_, max_height_;
  EventHandler on_event_;
  bool fullscreen_ = false;
  // What full screen replaced, to go back to.
  LONG_PTR saved_style_ = 0;
  WINDOWPLACEMENT saved_placement_{};
  std::unique_ptr<WebView2Host> web_view_;
};

// %APPDATA%\<identifier>\<filename>: where the placement file lives (UTF-8; empty when the
// folder is unknown).
std::string window_state_file_path(const std::string& identifier, const std::string& filename);

}  // namespace brelvik::desktop::win32
