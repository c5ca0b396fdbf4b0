#include "desktop/win32/registry_autostart.h"

#include <array>

#include "platform/platform_error.h"
#include "platform/wide_text.h"

namespace brelvik::desktop::win32 {
namespace {

constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kApprovedKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
// What Explorer writes for an enabled entry: 2, then eleven zero bytes.
constexpr std::array<BYTE, 12> kApprovedEnabled = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

std::string failure(const char* what, LONG code) {
  return std::string(what) + ": " + platform::describe_os_error(static_cast<int>(code));
}

class Key {
 public:
  Key() = default;
  ~Key() {
    if (h_ != nullptr) RegCloseKey(h_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY* out() { return &h_; }
  HKEY get() const { return h_; }

 private:
  HKEY h_ = nullptr;
};

// Whether the run entry exists in one hive.
std::expected<bool, std::string> run_entry_exists(HKEY hive, const std::wstring& name) {
  Key key;
  LONG r = RegOpenKeyExW(hive, kRunKey, 0, KEY_QUERY_VALUE, key.out());
  if (r == ERROR_FILE_NOT_FOUND) return false;
  if (r != ERROR_SUCCESS) return std::unexpected(failure("RegOpenKeyExW", r));
  r = RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr);
  if (r == ERROR_FILE_NOT_FOUND) return false;
  if (r != ERROR_SUCCESS) return std::unexpected(failure("RegQueryValueExW", r));
  return true;
}

// Whether the startup-approval value of one hive marks the entry disabled: a value of at least
// 8 bytes with any of its last 8 bytes set. A missing key or value marks nothing.
std::expected<bool, std::string> approval_disables(HKEY hive, const std::wstring& name) {
  Key key;
  LONG r = RegOpenKeyExW(hive, kApprovedKey, 0, KEY_QUERY_VALUE, key.out());
  if (r == ERROR_FILE_NOT_FOUND) return false;
  if (r != ERROR_SUCCESS) return std::unexpected(failure("RegOpenKeyExW", r));
  DWORD size = 0;
  r = RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, nullptr, &size);
  if (r == ERROR_FILE_NOT_FOUND) return false;
  if (r != ERROR_SUCCESS) return std::unexpected(failure("RegQueryValueExW", r));
  std::vector<BYTE> data(size);
  r = RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, data.data(), &size);
  if (r == ERROR_FILE_NOT_FOUND) return false;
  if (r != ERROR_SUCCESS) return std::unexpected(failure("RegQueryValueExW", r));
  data.resize(size);
  if (data.size() < 8) return false;
  for (std::size_t i = data.size() - 8; i < data.size(); ++i) {
    if (data[i] != 0) return true;
  }
  return false;
}

// Writes the run entry into one hive; gives the registry's error number on failure.
LONG write_run_entry(HKEY hive, const std::wstring& name, const std::wstring& command) {
  Key key;
  LONG r =
      RegCreateKeyExW(hive, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.out(), nullptr);
  if (r != ERROR_SUCCESS) return r;
  const auto bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(command.c_str()), bytes);
}

// Marks the entry enabled where Explorer keeps its approvals, if it keeps them in this hive.
LONG write_approval(HKEY hive, const std::wstring& name) {
  Key key;
  LONG r = RegOpenKeyExW(hive, kApprovedKey, 0, KEY_SET_VALUE, key.out());
  if (r == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (r != ERROR_SUCCESS) return r;
  return RegSetValueExW(key.get(), name.c_str(), 0, REG_BINARY, kApprovedEnabled.data(),
                        static_cast<DWORD>(kApprovedEnabled.size()));
}

LONG remove_run_entry(HKEY hive, const std::wstring& name) {
  Key key;
  LONG r = RegOpenKeyExW(hive, kRunKey, 0, KEY_SET_VALUE, key.out());
  if (r == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (r != ERROR_SUCCESS) return r;
  r = RegDeleteValueW(key.get(), name.c_str());
  return r == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : r;
}

}  // namespace

RegistryAutostart::RegistryAutostart(std::string value_name, std::string exe,
                                     std::vector<std::string> args, RegistryHives hives)
    : value_name_(platform::to_wide(value_name)),
      exe_(std::move(exe)),
      args_(std::move(args)),
      hives_(hives) {}

std::string RegistryAutostart::command_line() const {
  // The executable is always quoted: a path with spaces must not be read as several words.
  std::string line = "\"" + exe_ + "\"";
  for (const auto& arg : args_) line += " " + quote_windows_argument(arg);
  return line;
}

std::expected<bool, std::string> RegistryAutostart::is_enabled() const {
  auto in_machine = run_entry_exists(hives_.machine, value_name_);
  if (!in_machine) return std::unexpected(in_machine.error());
  bool registered = *in_machine;
  if (!registered) {
    auto in_user = run_entry_exists(hives_.user, value_name_);
    if (!in_user) return std::unexpected(in_user.error());
    registered = *in_user;
  }
  if (!registered) return false;
  for (HKEY hive : {hives_.machine, hives_.user}) {
    auto disabled = approval_disables(hive, value_name_);
    if (!disabled) return std::unexpected(disabled.error());
    if (*disabled) return false;
  }
  return true;
}

std::expected<void, std::string> RegistryAutostart::enable() {
  const std::wstring command = platform::to_wide(command_line());
  HKEY hive = hives_.machine;
  LONG r = write_run_entry(hive, value_name_, command);
  if (r == ERROR_ACCESS_DENIED) {
    hive = hives_.user;
    r = write_run_entry(hive, value_name_, command);
  }
  if (r != ERROR_SUCCESS) return std::unexpected(failure("RegSetValueExW", r));
  if (r = write_approval(hive, value_name_); r != ERROR_SUCCESS) {
    return std::unexpected(failure("RegSetValueExW", r));
  }
  return {};
}

std::expected<void, std::string> RegistryAutostart::disable() {
  LONG r = remove_run_entry(hives_.machine, value_name_);
  if (r != ERROR_SUCCESS && r != ERROR_ACCESS_DENIED)
    return std::unexpected(failure("RegDeleteValueW", r));
  r = remove_run_entry(hives_.user, value_name_);
  if (r != ERROR_SUCCESS) return std::unexpected(failure("RegDeleteValueW", r));
  return {};
}

std::string quote_windows_argument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

std::string current_executable_path() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      return platform::from_wide(buf);
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace brelvik::desktop::win32
