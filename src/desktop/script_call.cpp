#include "desktop/script_call.h"

#include <cstdint>
#include <random>
#include <utility>

#include "context/admission.h"
#include "desktop/invoke_args_parser.h"
#include "json/json_parser.h"

namespace brelvik::desktop {

std::string new_invoke_key() {
  std::random_device rd;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t v = rd();
    for (int j = 0; j < 8; ++j, v >>= 4) key.push_back(kHex[v & 15]);
  }
  return key;
}

std::optional<RelayCall> read_relay_call(std::string_view text) {
  // The envelope carries the whole argument text as one string: the lean reader, two levels deep,
  // costs a fraction of the general one per byte of ticket.
  auto parsed = json::parse_json_text(text, 2);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  nlohmann::json& msg = *parsed;
  auto str = [&](const char* k) -> std::string* {
    auto it = msg.find(k);
    return it != msg.end() && it->is_string() ? it->get_ptr<std::string*>() : nullptr;
  };
  std::string* key = str("key");
  std::string* cmd = str("cmd");
  std::string* args = str("args");
  std::string* href = str("href");
  if (!key || !cmd || !args || !href) return std::nullopt;
  // Moved out of the parsed envelope: the argument text, a whole ticket, is not copied again.
  RelayCall call{std::move(*key), std::move(*cmd), std::move(*args), std::move(*href),
                 std::nullopt};
  if (msg.contains("id")) {
    std::string* id = str("id");
    if (!id) return std::nullopt;
    call.id = std::move(*id);
  }
  return call;
}

Admission default_admission(std::string_view call_key, std::string_view app_key,
                            std::string_view cmd, const CallerInfo& caller) {
  if (call_key != app_key) return {AdmitOutcome::drop, {}};
  bool module = cmd.starts_with("plugin:");
  if (caller.local) return {module ? AdmitOutcome::module : AdmitOutcome::native, {}};
  return {AdmitOutcome::reject, "Command " + std::string(cmd) + " not allowed by ACL"};
}

RoutedCall route_call(const Admitter& admit, std::string_view app_key, const RelayCall& call,
                      const CallerInfo& caller) {
  Admission admission = admit ? admit(call.key, app_key, call.cmd, caller)
                              : default_admission(call.key, app_key, call.cmd, caller);
  RoutedCall out;
  out.outcome = admission.outcome;
  if (admission.outcome == AdmitOutcome::drop) return out;
  if (admission.outcome == AdmitOutcome::reject) {
    out.text = std::move(admission.text);
    return out;
  }
  auto args = parse_invoke_args(call.cmd, call.args);
  if (!args) {
    out.outcome = AdmitOutcome::reject;
    out.text = args.error();
    return out;
  }
  out.args = std::move(*args);
  return out;
}

std::string reply_envelope(bool ok, std::string_view json) {
  std::string out = ok ? "{\"ok\":" : "{\"err\":";
  out.append(json);
  out.push_back('}');
  return out;
}

std::string_view asset_content_type(std::string_view path) {
  auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  // A leading dot names a hidden file, not an extension.
  std::string_view ext = dot == std::string_view::npos || dot == 0 ? "" : name.substr(dot);
  if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
  if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".json") return "application/json";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".png") return "image/png";
  if (ext == ".ico") return "image/x-icon";
  return "application/octet-stream";
}

}  // namespace brelvik::desktop
