#pragma once
// Start at logon through the Run key of the registry, machine-wide where allowed, else for the
// user.
#include <windows.h>

#include <string>
#include <vector>

#include "desktop/autostart.h"

namespace brelvik::desktop::win32 {

// The two hives the registration may live in; tests point them at keys of their own.
struct RegistryHives {
  HKEY machine = HKEY_LOCAL_MACHINE;
  HKEY user = HKEY_CURRENT_USER;
};

class RegistryAutostart final : public Autostart {
 public:
  // value_name: the product name; exe: the executable's full path (UTF-8).
  RegistryAutostart(std::string value_name, std::string exe, std::vector<std::string> args,
                    RegistryHives hives = {});

  std::expected<bool, std::string> is_enabled() const override;
  std::expected<void, std::string> enable() override;
  std::expected<void, std::string> disable() override;

  // The registered command line: the executable in double quotes, then each argument.
  std::string command_line() const;

 private:
  std::wstring value_name_;
  std::string exe_;
  std::vector<std::string> args_;
  RegistryHives hives_;
};

// One argument as CommandLineToArgvW reads it back: quoted when empty or holding a space, tab,
// line break or double quote, with backslashes doubled where they precede a quote.
std::string quote_windows_argument(const std::string& arg);

// The path of this process's executable (UTF-8).
std::string current_executable_path();

}  // namespace brelvik::desktop::win32
