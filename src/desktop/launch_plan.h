#pragma once
// What the desktop layer needs to know to build the application: the windows to create, the
// pages it carries, the scripts every page gets and the admission of command calls.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/application_context.h"

namespace brelvik::desktop {

// A window created at start. Sizes and positions in logical pixels.
struct WindowSpec {
  std::string label = "main";
  // An absolute URL, or a path resolved against the local origin.
  std::string url = "index.html";
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<double> x, y;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool focus = true;
  bool visible = true;
  bool decorations = true;
  bool focusable = true;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool javascript_disabled = false;
  std::optional<std::string> user_agent;
};

// The page that makes a call, as the script bridge established it.
struct CallerInfo {
  bool local = false;
  // The top document's address (remote callers are matched against it).
  std::string url;
  std::string window_label;
  std::string webview_label;
};

enum class AdmitOutcome { drop, reject, module, native };

struct Admission {
  AdmitOutcome outcome = AdmitOutcome::drop;
  // The rejection text for reject.
  std::string text;
};

// Decides one call: the call's invoke key, the application's, the command key as called.
using Admitter = std::function<Admission(std::string_view call_key, std::string_view app_key,
                                         std::string_view command_key, const CallerInfo& caller)>;

struct LaunchSpec {
  std::string identifier;
  std::string product_name;
  std::string version;
  // The framework-version query's command name in the app module (empty: not offered).
  std::string framework_version_command;
  std::vector<WindowSpec> windows;
  std::shared_ptr<context::AssetProvider> assets;
  // Page-world scripts, run at document start in the top frame, in this order.
  std::vector<std::string> page_scripts;
  Admitter admit;
  // The application's default window icon, also the tray's.
  std::optional<platform::RgbaImage> default_window_icon;
};

// The scheme and host of the local origin that serves the assets.
inline constexpr std::string_view kLocalScheme = context::kLocalOriginScheme;
inline constexpr std::string_view kLocalHost = context::kLocalOriginHost;
inline constexpr std::string_view kLocalOrigin = context::kLocalOrigin;

// The address a window opens for url: a bare path is an asset of the local origin, anything with
// a scheme (or about:) is left as it is.
std::string navigation_target(std::string_view url);

// What the application context tells the desktop layer, in the layer's own terms.
LaunchSpec launch_spec_from_context(context::ApplicationContext context);

}  // namespace brelvik::desktop
