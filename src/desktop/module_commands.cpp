#include "desktop/module_commands.h"

#include "desktop/event_hub.h"

namespace brelvik::desktop {

namespace {

using json = nlohmann::json;

// The desktop layer's own version, which the framework-version query reports.
constexpr const char* kDesktopLayerVersion = "1.0.0";

const json* arg(const ModuleCall& c, const char* key) {
  if (!c.args.is_object()) return nullptr;
  auto it = c.args.find(key);
  return it == c.args.end() ? nullptr : &*it;
}

// The window named by the "label" argument, or the caller's own window.
Result<Window*> target(ModuleCall& c) {
  const json* label = arg(c, "label");
  if (!label || label->is_null()) return &c.caller;
  if (!label->is_string()) return std::unexpected(std::string("label must be a string"));
  auto* w = c.backend.find_window(label->get<std::string>());
  if (!w) return std::unexpected("window not found: " + label->get<std::string>());
  return w;
}

std::uint32_t flags_arg(ModuleCall& c) {
  const json* f = arg(c, "flags");
  if (f && f->is_number_unsigned()) return static_cast<std::uint32_t>(f->get<std::uint64_t>() & 63);
  return bits(StateFlags::all);
}

Result<json> ok(Result<void> r) {
  if (!r) return std::unexpected(r.error());
  return json(nullptr);
}

Result<json> value(Result<bool> r) {
  if (!r) return std::unexpected(r.error());
  return *r;
}

Result<json> no_window_state() {
  return std::unexpected(std::string("el estado de las ventanas no está activo"));
}

Result<Autostart*> autostart_of(ModuleCall& c) {
  auto* a = c.backend.autostart();
  if (!a) return std::unexpected(std::string("el inicio automático no está activo"));
  return a;
}

}  // namespace

ModuleBody on_window(std::function<Result<json>(Window&)> body) {
  return [body = std::move(body)](ModuleCall& c) -> Result<json> {
    auto w = target(c);
    if (!w) return std::unexpected(w.error());
    if (!c.backend.alive(**w)) return std::unexpected(std::string("la ventana ya no existe"));
    return body(**w);
  };
}

json size_json(std::int64_t width, std::int64_t height) {
  return {{"width", width}, {"height", height}};
}

ModuleTable common_module_commands(std::vector<MonitorInfo> (*all_monitors)()) {
  ModuleTable m;
  // app
  m["plugin:app|version"] = [](ModuleCall& c) -> Result<json> { return c.backend.spec().version; };
  m["plugin:app|name"] = [](ModuleCall& c) -> Result<json> {
    return c.backend.spec().product_name;
  };
  m["plugin:app|identifier"] = [](ModuleCall& c) -> Result<json> {
    return c.backend.spec().identifier;
  };
  m["plugin:app|bundle_type"] = [](ModuleCall&) -> Result<json> { return nullptr; };
  m["plugin:app|supports_multiple_windows"] = [](ModuleCall&) -> Result<json> { return true; };
  // Application-level listeners are page events like any other.
  m["plugin:app|register_listener"] = [](ModuleCall&) -> Result<json> { return nullptr; };
  m["plugin:app|remove_listener"] = [](ModuleCall&) -> Result<json> { return nullptr; };

  // window queries that the window interface answers
  m["plugin:window|get_all_windows"] = [](ModuleCall& c) -> Result<json> {
    json out = json::array();
    for (auto* w : c.backend.windows()) out.push_back(std::string(w->label()));
    return out;
  };
  m["plugin:window|is_fullscreen"] =
      on_window([](Window& w) -> Result<json> { return value(w.is_fullscreen()); });
  m["plugin:window|is_visible"] =
      on_window([](Window& w) -> Result<json> { return value(w.is_visible()); });
  m["plugin:window|available_monitors"] = [all_monitors](ModuleCall&) -> Result<json> {
    return monitors_json(all_monitors());
  };
  m["plugin:window|monitor_from_point"] = [all_monitors](ModuleCall& c) -> Result<json> {
    return monitor_from_point(all_monitors(), c.args);
  };

  // web view queries: each window holds exactly one web view with the window's label
  m["plugin:webview|get_all_webviews"] = [](ModuleCall& c) -> Result<json> {
    json out = json::array();
    for (auto* w : c.backend.windows())
      out.push_back({{"label", std::string(w->label())}, {"windowLabel", std::string(w->label())}});
    return out;
  };
  m["plugin:webview|webview_position"] =
      on_window([](Window&) -> Result<json> { return position_json(0, 0); });

  // events
  m["plugin:event|listen"] = [](ModuleCall& c) {
    return c.backend.events().listen(c.caller, c.args);
  };
  m["plugin:event|unlisten"] = [](ModuleCall& c) {
    return c.backend.events().unlisten(c.caller, c.args);
  };
  m["plugin:event|emit"] = [](ModuleCall& c) { return c.backend.events().emit(c.args); };
  m["plugin:event|emit_to"] = [](ModuleCall& c) { return c.backend.events().emit_to(c.args); };

  // window state
  m["plugin:window-state|filename"] = [](ModuleCall& c) -> Result<json> {
    auto* cfg = c.backend.window_state_config();
    if (!cfg) return no_window_state();
    return cfg->filename;
  };
  m["plugin:window-state|save_window_state"] = [](ModuleCall& c) -> Result<json> {
    return ok(c.backend.save_window_state(flags_arg(c)));
  };
  m["plugin:window-state|restore_state"] = [](ModuleCall& c) -> Result<json> {
    if (!c.backend.window_state_config()) return no_window_state();
    auto w = target(c);
    if (!w) return std::unexpected(w.error());
    return ok(c.backend.restore_window_state(**w, flags_arg(c)));
  };

  // autostart
  m["plugin:autostart|is_enabled"] = [](ModuleCall& c) -> Result<json> {
    auto a = autostart_of(c);
    if (!a) return std::unexpected(a.error());
    return value((*a)->is_enabled());
  };
  m["plugin:autostart|enable"] = [](ModuleCall& c) -> Result<json> {
    auto a = autostart_of(c);
    if (!a) return std::unexpected(a.error());
    return ok((*a)->enable());
  };
  m["plugin:autostart|disable"] = [](ModuleCall& c) -> Result<json> {
    auto a = autostart_of(c);
    if (!a) return std::unexpected(a.error());
    return ok((*a)->disable());
  };
  return m;
}

bool answer_module_command(const ModuleTable& table, ModuleBackend& backend, Window& caller,
                           std::string_view key, const InvokeArgs& args,
                           const ReplyChannel& reply) {
  static const json kEmpty = json::object();
  const json* a = std::get_if<json>(&args);
  ModuleCall call{backend, caller, a ? *a : kEmpty};
  auto it = table.find(key);
  if (it == table.end()) {
    const std::string& version_command = backend.spec().framework_version_command;
    if (version_command.empty() || key != "plugin:app|" + version_command) return false;
    reply.resolve(json(kDesktopLayerVersion).dump());
    return true;
  }
  auto r = it->second(call);
  if (r)
    reply.resolve(r->dump(-1, ' ', false, json::error_handler_t::replace));
  else
    reply.reject(r.error());
  return true;
}

}  // namespace brelvik::desktop
