#include "context/command_authority.h"

namespace brelvik::context {

CommandAuthority make_command_authority(PermissionManifests manifests, CommandAccessTable allowed,
                                        CommandAccessTable denied,
                                        std::map<std::uint64_t, ScopeValues> command_scopes,
                                        std::map<std::string, ScopeValues> global_scopes,
                                        bool has_app_acl) {
  CommandAuthority a;
  a.permission_manifests = std::move(manifests);
  a.allowed_commands = std::move(allowed);
  a.denied_commands = std::move(denied);
  for (const auto& [id, values] : command_scopes) a.scope_state.emplace_back(id, values);
  a.command_scopes = std::move(command_scopes);
  a.global_scopes = std::move(global_scopes);
  a.has_app_acl = has_app_acl;
  return a;
}

}  // namespace brelvik::context
