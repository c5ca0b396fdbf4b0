#include "context/permission_manifests.h"

#include <array>
#include <span>

namespace brelvik::context {
namespace {

using Names = std::span<const std::string_view>;

// Each module's commands, and its default set as the commands whose allow permission it holds,
// in the set's stored order. Every permission is formed from these by the identifier rule.
struct ModuleData {
  std::string_view key;
  Names commands;
  Names defaults;
};

constexpr std::string_view kAutostart[] = {"disable", "enable", "is_enabled"};
constexpr std::string_view kAutostartDefaults[] = {"enable", "disable", "is_enabled"};

constexpr std::string_view kApp[] = {
    "app_hide", "app_show", "bundle_type", "default_window_icon", "exit",
    "fetch_data_store_identifiers", "fetch_profile_identifiers", "identifier", "name",
    "register_listener", "remove_data_store", "remove_listener", "remove_profile",
    "set_app_theme", "set_dock_visibility", "supports_multiple_windows", kToolkitVersionCommand,
    "version"};
constexpr std::string_view kAppDefaults[] = {
    "version", "name", kToolkitVersionCommand, "identifier", "bundle_type",
    "register_listener", "remove_listener", "supports_multiple_windows"};

constexpr std::string_view kEvent[] = {"emit", "emit_to", "listen", "unlisten"};
constexpr std::string_view kEventDefaults[] = {"listen", "unlisten", "emit", "emit_to"};

constexpr std::string_view kImage[] = {"from_bytes", "from_path", "new", "rgba", "size"};
constexpr std::string_view kImageDefaults[] = {"new", "from_bytes", "from_path", "rgba", "size"};

constexpr std::string_view kMenu[] = {
    "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
    "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
    "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
    "set_checked", "set_enabled", "set_icon", "set_text", "text"};
constexpr std::string_view kMenuDefaults[] = {
    "new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
    "create_default", "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled",
    "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp",
    "set_as_help_menu_for_nsapp", "is_checked", "set_checked", "set_icon"};

constexpr std::string_view kPath[] = {"basename", "dirname", "extname", "is_absolute", "join",
                                      "normalize", "resolve", "resolve_directory",
                                      "resolve_external_bin"};
constexpr std::string_view kPathDefaults[] = {"resolve_directory", "resolve_external_bin",
                                              "resolve", "normalize", "join", "dirname",
                                              "extname", "basename", "is_absolute"};

constexpr std::string_view kResources[] = {"close"};

constexpr std::string_view kTray[] = {
    "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
    "set_icon_templated", "set_icon_with_as_template", "set_menu", "set_native_icon",
    "set_show_menu_on_left_click", "set_show_menu_on_right_click", "set_temp_dir_path",
    "set_title", "set_tooltip", "set_visible", "show_menu"};
constexpr std::string_view kTrayDefaults[] = {
    "new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
    "set_visible", "set_temp_dir_path", "set_icon_templated", "set_native_icon",
    "set_show_menu_on_left_click", "set_show_menu_on_right_click", "show_menu",
    "set_icon_as_template", "set_icon_with_as_template"};

constexpr std::string_view kWebview[] = {
    "clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
    "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
    "set_webview_background_color", "set_webview_focus", "set_webview_position",
    "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_position",
    "webview_show", "webview_size"};
constexpr std::string_view kWebviewDefaults[] = {"get_all_webviews", "webview_position",
                                                 "webview_size", "internal_toggle_devtools"};

constexpr std::string_view kWindow[] = {
    "activity_name", "available_monitors", "center", "close", "create", "current_monitor",
    "cursor_position", "destroy", "get_all_windows", "hide", "inner_position", "inner_size",
    "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
    "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
    "is_minimized", "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point",
    "outer_position", "outer_size", "primary_monitor", "request_user_attention", "scale_factor",
    "scene_identifier", "set_always_on_bottom", "set_always_on_top", "set_background_color",
    "set_badge_count", "set_badge_label", "set_closable", "set_content_protected",
    "set_cursor_grab", "set_cursor_icon", "set_cursor_position", "set_cursor_visible",
    "set_decorations", "set_effects", "set_enabled", "set_focus", "set_focusable",
    "set_fullscreen", "set_fullscreen_on_monitor", "set_icon", "set_ignore_cursor_events",
    "set_max_size", "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon",
    "set_position", "set_progress_bar", "set_resizable", "set_shadow", "set_simple_fullscreen",
    "set_size", "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title",
    "set_title_bar_style", "set_visible_on_all_workspaces", "show", "start_dragging",
    "start_resize_dragging", "theme", "title", "toggle_maximize", "unmaximize", "unminimize"};
constexpr std::string_view kWindowDefaults[] = {
    "get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size",
    "outer_size", "is_fullscreen", "is_minimized", "is_maximized", "is_focused",
    "is_decorated", "is_resizable", "is_maximizable", "is_minimizable", "is_closable",
    "is_visible", "is_enabled", "title", "current_monitor", "primary_monitor",
    "monitor_from_point", "available_monitors", "cursor_position", "theme", "is_always_on_top",
    "activity_name", "scene_identifier", "internal_toggle_maximize"};

constexpr std::string_view kWindowState[] = {"filename", "restore_state", "save_window_state"};

// In key order.
constexpr ModuleData kModules[] = {
    {"autostart", kAutostart, kAutostartDefaults},
    {"core:app", kApp, kAppDefaults},
    {"core:event", kEvent, kEventDefaults},
    {"core:image", kImage, kImageDefaults},
    {"core:menu", kMenu, kMenuDefaults},
    {"core:path", kPath, kPathDefaults},
    {"core:resources", kResources, kResources},
    {"core:tray", kTray, kTrayDefaults},
    {"core:webview", kWebview, kWebviewDefaults},
    {"core:window", kWindow, kWindowDefaults},
    {"window-state", kWindowState, kWindowState},
};

constexpr std::string_view kCoreDefaults[] = {
    "core:path:default", "core:event:default", "core:window:default",
    "core:webview:default", "core:app:default", "core:image:default",
    "core:resources:default", "core:menu:default", "core:tray:default"};

PermissionSet default_set(std::vector<std::string> members) {
  return PermissionSet{.identifier = "default", .description = "", .members = std::move(members)};
}

PermissionManifest make_manifest(const ModuleData& m) {
  PermissionManifest out;
  for (std::string_view c : m.commands) {
    Permission allow{.identifier = permission_identifier("allow-", c),
                     .allowed_commands = {std::string(c)}};
    Permission deny{.identifier = permission_identifier("deny-", c),
                    .denied_commands = {std::string(c)}};
    std::string allow_id = allow.identifier, deny_id = deny.identifier;
    out.permissions.emplace(std::move(allow_id), std::move(allow));
    out.permissions.emplace(std::move(deny_id), std::move(deny));
  }
  std::vector<std::string> members;
  for (std::string_view c : m.defaults) members.push_back(permission_identifier("allow-", c));
  out.default_set = default_set(std::move(members));
  return out;
}

}  // namespace

std::string permission_identifier(std::string_view prefix, std::string_view command) {
  std::string id(prefix);
  for (char c : command) id += c == '_' ? '-' : c;
  return id;
}

PermissionManifests build_permission_manifests() {
  PermissionManifests out;
  // Inserted in ascending key order, "core" between "autostart" and "core:app".
  out.emplace("autostart", make_manifest(kModules[0]));
  PermissionManifest core;
  core.default_set = default_set({std::begin(kCoreDefaults), std::end(kCoreDefaults)});
  out.emplace("core", std::move(core));
  for (std::size_t i = 1; i < std::size(kModules); ++i)
    out.emplace(std::string(kModules[i].key), make_manifest(kModules[i]));
  return out;
}

namespace {

std::expected<void, std::string> resolve_into(const PermissionManifests& manifests,
                                              std::string_view module_key, std::string_view set_id,
                                              std::vector<ModuleCommand>& out, int depth) {
  if (depth > 8) return std::unexpected("permission set references nest too deep at " + std::string(module_key));
  auto m = manifests.find(module_key);
  if (m == manifests.end()) return std::unexpected("no permission manifest " + std::string(module_key));
  const PermissionSet* set = nullptr;
  if (set_id == "default" && m->second.default_set) {
    set = &*m->second.default_set;
  } else if (auto s = m->second.permission_sets.find(set_id); s != m->second.permission_sets.end()) {
    set = &s->second;
  }
  if (!set)
    return std::unexpected("no permission set " + std::string(set_id) + " in " + std::string(module_key));
  for (const std::string& member : set->members) {
    if (auto p = m->second.permissions.find(member); p != m->second.permissions.end()) {
      for (const std::string& c : p->second.allowed_commands)
        out.push_back({std::string(module_key), c});
      continue;
    }
    // The set identifier follows the last colon: module keys hold colons themselves.
    auto colon = member.rfind(':');
    if (colon == std::string::npos)
      return std::unexpected("unknown permission " + member + " in " + std::string(module_key));
    auto r = resolve_into(manifests, std::string_view(member).substr(0, colon),
                          std::string_view(member).substr(colon + 1), out, depth + 1);
    if (!r) return r;
  }
  return {};
}

}  // namespace

std::expected<std::vector<ModuleCommand>, std::string> resolve_permission_set(
    const PermissionManifests& manifests, std::string_view module_key, std::string_view set_id) {
  std::vector<ModuleCommand> out;
  auto r = resolve_into(manifests, module_key, set_id, out, 0);
  if (!r) return std::unexpected(r.error());
  return out;
}

std::string module_command_key(std::string_view module_key, std::string_view command) {
  if (module_key.starts_with("core:")) module_key.remove_prefix(5);
  std::string key = "plugin:";
  key.append(module_key).append("|").append(command);
  return key;
}

}  // namespace brelvik::context
