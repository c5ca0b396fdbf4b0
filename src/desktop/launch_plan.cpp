#include "desktop/launch_plan.h"

#include "context/admission.h"

namespace brelvik::desktop {

LaunchSpec launch_spec_from_context(context::ApplicationContext ctx) {
  LaunchSpec spec;
  spec.identifier = ctx.config.identifier;
  spec.product_name = ctx.config.product_name.value_or(ctx.config.identifier);
  spec.version = ctx.config.version.value_or("");
  spec.framework_version_command = "toolkit_version";
  for (const auto& w : ctx.config.app.windows) {
    if (!w.create) continue;
    WindowSpec ws;
    ws.label = w.label;
    ws.url = w.url;
    ws.title = w.title;
    ws.width = w.width;
    ws.height = w.height;
    ws.min_width = w.min_width;
    ws.min_height = w.min_height;
    ws.max_width = w.max_width;
    ws.max_height = w.max_height;
    ws.x = w.x;
    ws.y = w.y;
    ws.center = w.center;
    ws.resizable = w.resizable;
    ws.maximizable = w.maximizable;
    ws.minimizable = w.minimizable;
    ws.closable = w.closable;
    ws.fullscreen = w.fullscreen;
    ws.maximized = w.maximized;
    ws.focus = w.focus;
    ws.visible = w.visible;
    ws.decorations = w.decorations;
    ws.focusable = w.focusable;
    ws.always_on_top = w.always_on_top;
    ws.always_on_bottom = w.always_on_bottom;
    ws.visible_on_all_workspaces = w.visible_on_all_workspaces;
    ws.skip_taskbar = w.skip_taskbar;
    ws.javascript_disabled = w.javascript_disabled;
    ws.user_agent = w.user_agent;
    spec.windows.push_back(std::move(ws));
  }
  spec.default_window_icon = std::move(ctx.default_window_icon);
  spec.assets = std::shared_ptr<context::AssetProvider>(std::move(ctx.assets));
  if (ctx.config.app.with_global_page_api)
    for (auto script : ctx.global_scripts)
      if (!script.empty()) spec.page_scripts.emplace_back(script);
  auto authority = std::make_shared<context::CommandAuthority>(std::move(ctx.authority));
  spec.admit = [authority](std::string_view call_key, std::string_view app_key,
                           std::string_view command, const CallerInfo& caller) {
    context::CallerOrigin origin = context::classify_caller(caller.url);
    context::IncomingCall call{call_key, command, caller.window_label, caller.webview_label,
                               &origin};
    auto a = context::admit_call(*authority, app_key, call);
    switch (a.kind) {
      case context::Admission::Kind::kDropped:
        return Admission{AdmitOutcome::drop, {}};
      case context::Admission::Kind::kRejected:
        return Admission{AdmitOutcome::reject, std::move(a.rejection)};
      case context::Admission::Kind::kModule:
        return Admission{AdmitOutcome::module, {}};
      case context::Admission::Kind::kDispatch:
        break;
    }
    return Admission{AdmitOutcome::native, {}};
  };
  return spec;
}

std::string navigation_target(std::string_view url) {
  std::string target(url);
  if (target.find("://") == std::string::npos && target.rfind("about:", 0) != 0) {
    if (target.empty() || target[0] != '/') target.insert(target.begin(), '/');
    target = std::string(kLocalOrigin) + target;
  }
  return target;
}

}  // namespace brelvik::desktop
