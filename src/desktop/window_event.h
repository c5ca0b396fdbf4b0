#pragma once
// Events the desktop layer reports for a window.
namespace brelvik::desktop {

enum class WindowEventKind { close_requested, destroyed, focused, unfocused, moved, resized };

class WindowEvent {
 public:
  explicit WindowEvent(WindowEventKind kind) : kind_(kind) {}
  WindowEventKind kind() const { return kind_; }
  // Only a close request can be cancelled; for any other event this does nothing.
  void prevent_close() {
    if (kind_ == WindowEventKind::close_requested) close_prevented_ = true;
  }
  bool close_prevented() const { return close_prevented_; }

 private:
  WindowEventKind kind_;
  bool close_prevented_ = false;
};

}  // namespace brelvik::desktop
