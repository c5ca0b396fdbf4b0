#pragma once
// Start at login: the registration lives with the system, never cached here.
#include <expected>
#include <string>

namespace brelvik::desktop {

class Autostart {
 public:
  virtual ~Autostart() = default;
  virtual std::expected<bool, std::string> is_enabled() const = 0;
  virtual std::expected<void, std::string> enable() = 0;
  virtual std::expected<void, std::string> disable() = 0;
};

}  // namespace brelvik::desktop
