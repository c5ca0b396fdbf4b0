#pragma once
// The permission manifests of the framework's command modules and of the autostart and
// window-state facilities. Constant data: nothing reads them to decide a call (the access table
// does), but they are what the access table is derived from.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace brelvik::context {

struct PermissionScope {
  std::optional<std::vector<nlohmann::json>> allow{};
  std::optional<std::vector<nlohmann::json>> deny{};
};

struct Permission {
  std::string identifier{};
  std::optional<std::string> description{};
  std::vector<std::string> allowed_commands{};
  std::vector<std::string> denied_commands{};
  PermissionScope scope{};
  std::optional<std::vector<std::uint8_t>> platforms{};
  std::optional<std::uint64_t> version{};
};

struct PermissionSet {
  std::string identifier{};
  std::string description{};
  // A permission of the same manifest ("allow-listen") or "<module key>:<set>" of another one.
  std::vector<std::string> members{};
};

struct PermissionManifest {
  std::optional<PermissionSet> default_set{};
  std::map<std::string, Permission, std::less<>> permissions{};
  std::map<std::string, PermissionSet, std::less<>> permission_sets{};
  std::optional<nlohmann::json> global_scope_schema{};
};

// Keyed by module: "core", "core:<module>", or a facility's word.
using PermissionManifests = std::map<std::string, PermissionManifest, std::less<>>;

// The command of the app module that answers the framework's own version.
inline constexpr std::string_view kToolkitVersionCommand = "toolkit_version";

PermissionManifests build_permission_manifests();

// "allow-"/"deny-" followed by the command with "_" turned into "-".
std::string permission_identifier(std::string_view prefix, std::string_view command);

struct ModuleCommand {
  std::string module_key{};
  std::string command{};
  bool operator==(const ModuleCommand&) const = default;
};

// Everything a set admits, references followed, in member order. Fails on a member that names
// nothing, or a reference cycle.
std::expected<std::vector<ModuleCommand>, std::string> resolve_permission_set(
    const PermissionManifests& manifests, std::string_view module_key, std::string_view set_id);

// "plugin:<module>|<command>", the module word being the key without a leading "core:".
std::string module_command_key(std::string_view module_key, std::string_view command);

}  // namespace brelvik::context
