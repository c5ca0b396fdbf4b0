#pragma once
// The application's compiled-in configuration: identity, the one window and the sections the
// desktop layer reads when it builds the application. Settings that mean nothing on the
// supported systems (macOS and mobile switches, the GTK application id) are left out.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "build_config.h"

namespace brelvik::context {

// The origin at which the desktop layer serves the embedded assets, chosen per backend when the
// build is configured: "brelvik://localhost" (a custom scheme) on Linux, "http://brelvik.localhost"
// (answered inside the web view) on Windows. Either way no local server can pose as it.
inline constexpr std::string_view kLocalOriginScheme = build::kLocalOriginScheme;
inline constexpr std::string_view kLocalOriginHost = build::kLocalOriginHost;
inline constexpr std::string_view kLocalOrigin = build::kLocalOrigin;

inline constexpr std::string_view kProductName = "Brelvik Print";
inline constexpr std::string_view kCompanyName = "Brelvikan+";
inline constexpr std::string_view kMainWindowLabel = "main";

enum class TitleBarStyle { kVisible, kTransparent, kOverlay };
enum class ScrollBarStyle { kDefault, kFluentOverlay };

// Sizes and positions are logical pixels.
struct MainWindowConfig {
  std::string label;
  bool create = true;
  // An application asset path, resolved against the local origin.
  std::string url;
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<double> x;
  std::optional<double> y;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool focus = true;
  bool focusable = true;
  bool visible = true;
  bool decorations = true;
  TitleBarStyle title_bar_style = TitleBarStyle::kVisible;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  bool shadow = true;
  bool drag_drop_enabled = true;
  bool incognito = false;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool browser_accelerator_keys = true;
  bool use_https_scheme = false;
  bool javascript_disabled = false;
  bool general_autofill = true;
  bool link_preview = true;
  bool disable_input_accessory_view = false;
  bool limit_navigations_to_app_bound_domains = false;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  bool no_redirection_bitmap = false;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::kDefault;
  std::optional<std::string> user_agent;
  std::optional<std::string> proxy_url;
  std::optional<std::string> additional_browser_args;
  std::optional<std::string> data_directory;
  std::optional<std::string> background_color;
};

struct SecurityConfig {
  std::optional<std::string> csp;
  std::optional<std::string> dev_csp;
  bool freeze_prototype = false;
  bool dangerous_disable_asset_csp_modification = false;
  bool asset_protocol_enabled = false;
  std::vector<std::string> asset_protocol_scope;
  std::optional<std::string> isolation_dir;
  // Capabilities are not listed here: the access table decides who may call what.
  std::vector<std::string> capabilities;
  std::map<std::string, std::string> headers;
};

struct AppSection {
  std::vector<MainWindowConfig> windows;
  SecurityConfig security;
  // The page API is offered to every page as a global object.
  bool with_global_page_api = true;
};

struct BuildConfig {
  std::string frontend_dist;
  std::optional<std::string> dev_url;
  std::optional<std::string> before_dev_command;
  std::optional<std::string> before_build_command;
  std::vector<std::string> features;
};

// Packaging data for the installer.
struct BundleConfig {
  std::vector<std::string> icon;
};

struct ApplicationConfig {
  std::optional<std::string> product_name;
  std::optional<std::string> version;
  std::string identifier;
  std::optional<std::string> schema;
  std::optional<std::string> main_binary_name;
  AppSection app;
  BuildConfig build;
  BundleConfig bundle;
  std::map<std::string, nlohmann::json> plugins;

  const MainWindowConfig& main_window() const { return app.windows.front(); }
};

MainWindowConfig make_main_window_config();
ApplicationConfig make_application_config();

}  // namespace brelvik::context
