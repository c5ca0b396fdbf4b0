#include "context/command_access_table.h"

#include <algorithm>
#include <array>

#include "context/command_authority.h"

namespace brelvik::context {
namespace {

constexpr std::array<std::string_view, 12> kNativeCommands = {
    "check_server_health",   "exit_desktop_app",    "get_autostart_enabled",
    "get_desktop_hardware_info", "hide_to_tray",    "list_serial_ports",
    "list_system_printers",  "open_cash_drawer",    "print_escpos_silent",
    "read_scale_weight",     "set_autostart_enabled", "toggle_fullscreen"};

// The module manifests whose default sets the table grants.
constexpr std::array<std::string_view, 3> kGrantedManifests = {"core", "autostart", "window-state"};

std::expected<AccessGrant, std::string> make_grant(OriginRule rule, const std::string* pattern) {
  AccessGrant g;
  g.origin = rule;
  if (pattern) {
    auto compiled = compile_origin_pattern(*pattern);
    if (!compiled) return std::unexpected(compiled.error());
    g.pattern = OriginPattern{*pattern, std::move(*compiled)};
  }
  auto window = url::LabelGlob::compile("main");
  if (!window) return std::unexpected("window pattern main: " + window.error());
  g.windows.push_back(std::move(*window));
  return g;
}

bool admits_window(const AccessGrant& g, std::string_view window_label,
                   std::string_view webview_label) {
  for (const auto& p : g.webviews)
    if (p.matches(webview_label)) return true;
  for (const auto& p : g.windows)
    if (p.matches(window_label)) return true;
  return false;
}

bool denied(const CommandAuthority& authority, std::string_view key, const CallerOrigin& caller) {
  if (authority.denied_commands.empty()) return false;
  auto it = authority.denied_commands.find(key);
  if (it == authority.denied_commands.end()) return false;
  for (const AccessGrant& g : it->second)
    if (origin_rule_matches(g, caller)) return true;
  return false;
}

template <class F>
void for_each_admitting(const CommandAuthority& authority, std::string_view key,
                        std::string_view window_label, std::string_view webview_label,
                        const CallerOrigin& caller, F&& f) {
  if (denied(authority, key, caller)) return;
  auto it = authority.allowed_commands.find(key);
  if (it == authority.allowed_commands.end()) return;
  for (const AccessGrant& g : it->second) {
    if (origin_rule_matches(g, caller) && admits_window(g, window_label, webview_label)) {
      if (!f(g)) return;
    }
  }
}

}  // namespace

std::span<const std::string_view> native_command_names() { return kNativeCommands; }

std::vector<std::string> remote_origin_patterns(std::string_view vendor_domain) {
  std::string d(vendor_domain);
  return {"https://" + d + "/*", "https://*." + d + "/*", "http://localhost:*",
          "http://127.0.0.1:*"};
}

std::expected<url::UrlPattern, std::string> compile_origin_pattern(std::string_view text) {
  auto init = url::parse_constructor_string(text);
  if (!init) return std::unexpected("origin pattern " + std::string(text) + ": " + init.error().message);
  if (!init->search || init->search->empty()) init->search = "*";
  if (!init->hash || init->hash->empty()) init->hash = "*";
  if (!init->pathname || init->pathname->empty() || *init->pathname == "/") init->pathname = "*";
  auto pattern = url::UrlPattern::create(*init);
  if (!pattern)
    return std::unexpected("origin pattern " + std::string(text) + ": " + pattern.error().message);
  return std::move(*pattern);
}

std::expected<CommandAccessTable, std::string> build_command_access_table(
    const PermissionManifests& manifests, std::string_view vendor_domain) {
  std::vector<std::string> keys;
  for (std::string_view name : kNativeCommands) keys.emplace_back(name);
  for (std::string_view manifest : kGrantedManifests) {
    auto commands = resolve_permission_set(manifests, manifest, "default");
    if (!commands) return std::unexpected(commands.error());
    for (const ModuleCommand& c : *commands) keys.push_back(module_command_key(c.module_key, c.command));
  }
  std::sort(keys.begin(), keys.end());

  const std::vector<std::string> patterns = remote_origin_patterns(vendor_domain);
  CommandAccessTable table;
  for (std::string& key : keys) {
    // Each grant compiles its own patterns; none is shared between keys.
    std::vector<AccessGrant> grants;
    auto local = make_grant(OriginRule::kLocal, nullptr);
    if (!local) return std::unexpected(local.error());
    grants.push_back(std::move(*local));
    for (const std::string& p : patterns) {
      auto remote = make_grant(OriginRule::kRemote, &p);
      if (!remote) return std::unexpected(remote.error());
      grants.push_back(std::move(*remote));
    }
    table.insert_or_assign(std::move(key), std::move(grants));
  }
  return table;
}

bool origin_rule_matches(const AccessGrant& grant, const CallerOrigin& caller) {
  if (grant.origin == OriginRule::kLocal) return caller.kind == CallerOrigin::Kind::kLocal;
  return caller.kind == CallerOrigin::Kind::kRemote && !caller.unparsable && grant.pattern &&
         grant.pattern->compiled.test(caller.address);
}

std::vector<const AccessGrant*> check_command_access(const CommandAuthority& authority,
                                                     std::string_view key,
                                                     std::string_view window_label,
                                                     std::string_view webview_label,
                                                     const CallerOrigin& caller) {
  std::vector<const AccessGrant*> out;
  for_each_admitting(authority, key, window_label, webview_label, caller, [&](const AccessGrant& g) {
    out.push_back(&g);
    return true;
  });
  return out;
}

bool has_command_access(const CommandAuthority& authority, std::string_view key,
                        std::string_view window_label, std::string_view webview_label,
                        const CallerOrigin& caller) {
  bool any = false;
  for_each_admitting(authority, key, window_label, webview_label, caller, [&](const AccessGrant&) {
    any = true;
    return false;
  });
  return any;
}

}  // namespace brelvik::context
