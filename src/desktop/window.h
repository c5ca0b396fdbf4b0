#pragma once
// A window of the desktop layer, as the shell and the command bodies see it.
#include <expected>
#include <string>
#include <string_view>

namespace brelvik::desktop {

template <class T>
using Result = std::expected<T, std::string>;

class Window {
 public:
  virtual ~Window() = default;
  virtual std::string_view label() const = 0;
  virtual Result<void> show() = 0;
  virtual Result<void> hide() = 0;
  virtual Result<void> unminimize() = 0;
  virtual Result<void> set_focus() = 0;
  virtual Result<bool> is_fullscreen() const = 0;
  virtual Result<void> set_fullscreen(bool fullscreen) = 0;
  virtual Result<bool> is_visible() const = 0;
  virtual Result<void> eval(std::string_view script) = 0;
  virtual Result<void> navigate(std::string_view url) = 0;
};

}  // namespace brelvik::desktop
