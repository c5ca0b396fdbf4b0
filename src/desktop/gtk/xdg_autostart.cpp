#include "desktop/gtk/xdg_autostart.h"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace brelvik::desktop::gtk {

namespace {

std::string os_error(int err) {
  return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

bool needs_quotes(std::string_view arg) {
  if (arg.empty()) return true;
  for (char c : arg)
    if (std::strchr(" \t\n\"'\\><~|&;$*?#()`", c)) return true;
  return false;
}

// The desktop-entry quoting rule, then the string-value escape of each backslash.
std::string quote_arg(std::string_view arg, bool always) {
  std::string q;
  if (always || needs_quotes(arg)) {
    q += '"';
    for (char c : arg) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
      q += c;
    }
    q += '"';
  } else {
    q = arg;
  }
  std::string out;
  for (char c : q) {
    if (c == '\\') out += "\\\\";
    else if (c == '%') out += "%%";
    else out += c;
  }
  return out;
}

std::string trim(std::string s) {
  auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

XdgAutostart::XdgAutostart(std::filesystem::path entry, std::string app_name, std::string exec,
                           std::vector<std::string> args)
    : entry_(std::move(entry)),
      app_name_(std::move(app_name)),
      exec_(std::move(exec)),
      args_(std::move(args)) {}

std::filesystem::path XdgAutostart::default_entry_path(const std::string& app_name) {
  return std::filesystem::path(g_get_user_config_dir()) / "autostart" / (app_name + ".desktop");
}

std::string XdgAutostart::exec_line() const {
  std::string line = quote_arg(exec_, true);
  for (const auto& a : args_) line += " " + quote_arg(a, false);
  return line;
}

std::expected<bool, std::string> XdgAutostart::is_enabled() const {
  std::ifstream in(entry_);
  if (!in) {
    int err = errno;
    if (err == ENOENT || err == ENOTDIR) return false;
    return std::unexpected("no se pudo leer " + entry_.string() + ": " + os_error(err));
  }
  // Hidden=true or X-GNOME-Autostart-enabled=false switch an existing entry off.
  std::string line;
  bool in_main = false;
  bool enabled = true;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      in_main = line == "[Desktop Entry]";
      continue;
    }
    if (!in_main) continue;
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    auto key = trim(line.substr(0, eq));
    auto value = trim(line.substr(eq + 1));
    if (key == "Hidden" && value == "true") enabled = false;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") enabled = false;
  }
  return enabled;
}

std::expected<void, std::string> XdgAutostart::enable() {
  if (exec_.find_first_of("\r\n") != std::string::npos)
    return std::unexpected("la ruta del programa no cabe en una entrada de inicio automático");
  std::error_code ec;
  std::filesystem::create_directories(entry_.parent_path(), ec);
  if (ec)
    return std::unexpected("no se pudo crear " + entry_.parent_path().string() + ": " +
                           os_error(ec.value()));
  std::ostringstream s;
  s << "[Desktop Entry]\n"
    << "Type=Application\n"
    << "Version=1.0\n"
    << "Name=" << app_name_ << "\n"
    << "Exec=" << exec_line() << "\n"
    << "Terminal=false\n"
    << "StartupNotify=false\n"
    << "X-GNOME-Autostart-enabled=true\n";
  // Written whole and renamed into place, so a half-written entry never counts.
  auto tmp = entry_;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << s.str();
    out.flush();
    if (!out) {
      int err = errno;
      std::filesystem::remove(tmp, ec);
      return std::unexpected("no se pudo escribir " + tmp.string() + ": " + os_error(err));
    }
  }
  std::filesystem::rename(tmp, entry_, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(tmp, ignored);
    return std::unexpected("no se pudo escribir " + entry_.string() + ": " + os_error(ec.value()));
  }
  return {};
}

std::expected<void, std::string> XdgAutostart::disable() {
  std::error_code ec;
  std::filesystem::remove(entry_, ec);
  if (ec && ec != std::errc::no_such_file_or_directory)
    return std::unexpected("no se pudo borrar " + entry_.string() + ": " + os_error(ec.value()));
  return {};
}

}  // namespace brelvik::desktop::gtk
