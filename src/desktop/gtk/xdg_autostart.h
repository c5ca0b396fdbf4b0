#pragma once
// Start at login through an XDG autostart entry.
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/autostart.h"

namespace brelvik::desktop::gtk {

class XdgAutostart final : public Autostart {
 public:
  // entry: the .desktop file; exec: the executable's absolute path.
  XdgAutostart(std::filesystem::path entry, std::string app_name, std::string exec,
               std::vector<std::string> args);

  // The entry of this application in $XDG_CONFIG_HOME/autostart.
  static std::filesystem::path default_entry_path(const std::string& app_name);

  std::expected<bool, std::string> is_enabled() const override;
  std::expected<void, std::string> enable() override;
  std::expected<void, std::string> disable() override;

  // The Exec value: each argument quoted by the desktop-entry rules where it needs it.
  std::string exec_line() const;

 private:
  std::filesystem::path entry_;
  std::string app_name_;
  std::string exec_;
  std::vector<std::string> args_;
};

}  // namespace brelvik::desktop::gtk
