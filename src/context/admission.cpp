#include "context/admission.h"

#include "context/application_config.h"

namespace brelvik::context {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

// Compares without an early exit, so the time taken says nothing about the key.
bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

Admission rejected(std::string text) {
  return Admission{.kind = Admission::Kind::kRejected, .rejection = std::move(text)};
}

}  // namespace

std::string command_not_allowed(std::string_view key) {
  std::string s = "Command ";
  s.append(key).append(" not allowed by ACL");
  return s;
}

std::string command_not_found(std::string_view key) {
  std::string s = "Command ";
  s.append(key).append(" not found");
  return s;
}

bool split_module_key(std::string_view key, std::string_view& module, std::string_view& command) {
  if (!key.starts_with(kPluginPrefix)) return false;
  std::string_view rest = key.substr(kPluginPrefix.size());
  std::size_t bar = rest.find('|');
  if (bar == std::string_view::npos) {
    module = rest;
    command = {};
    return true;
  }
  module = rest.substr(0, bar);
  std::string_view after = rest.substr(bar + 1);
  command = after.substr(0, after.find('|'));
  return true;
}

Admission admit_call(const CommandAuthority& authority, std::string_view app_invoke_key,
                     const IncomingCall& call) {
  if (!same_key(call.invoke_key, app_invoke_key) || call.caller == nullptr) return {};
  const CallerOrigin& caller = *call.caller;

  std::string_view module, module_command;
  const bool is_module = split_module_key(call.command, module, module_command);

  if (!is_module) {
    // The application's own pages reach every native command without a grant.
    if (caller.kind == CallerOrigin::Kind::kLocal && !authority.has_app_acl)
      return Admission{.kind = Admission::Kind::kDispatch};
  }
  if (call.command != kChannelFetchCommand &&
      !has_command_access(authority, call.command, call.window_label, call.webview_label, caller))
    return rejected(command_not_allowed(call.command));
  if (is_module)
    return Admission{.kind = Admission::Kind::kModule, .module = module, .module_command = module_command};
  return Admission{.kind = Admission::Kind::kDispatch};
}

}  // namespace brelvik::context
