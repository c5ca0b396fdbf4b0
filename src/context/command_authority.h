#pragma once
// The record the desktop layer consults before a command call from a page reaches the program.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/command_access_table.h"
#include "context/permission_manifests.h"

namespace brelvik::context {

struct ScopeValues {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

struct CommandAuthority {
  PermissionManifests permission_manifests;
  CommandAccessTable allowed_commands;
  CommandAccessTable denied_commands;
  std::map<std::uint64_t, ScopeValues> command_scopes;
  std::map<std::string, ScopeValues> global_scopes;
  // Derived from command_scopes when the authority is made, ordered by scope id.
  std::vector<std::pair<std::uint64_t, ScopeValues>> scope_state;
  // Whether the application has permission manifests for its own commands.
  bool has_app_acl = false;
};

CommandAuthority make_command_authority(PermissionManifests manifests, CommandAccessTable allowed,
                                        CommandAccessTable denied = {},
                                        std::map<std::uint64_t, ScopeValues> command_scopes = {},
                                        std::map<std::string, ScopeValues> global_scopes = {},
                                        bool has_app_acl = false);

}  // namespace brelvik::context
