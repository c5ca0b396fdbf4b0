#include "context/permission_manifests.h"

#include <set>

#include <gtest/gtest.h>

namespace brelvik::context {
namespace {

TEST(PermissionManifests, CountsPerManifest) {
  const PermissionManifests m = build_permission_manifests();
  struct Row {
    const char* key;
    std::size_t permissions;
    std::size_t defaults;
  } rows[] = {
      {"autostart", 6, 3},      {"core", 0, 9},        {"core:app", 36, 8},
      {"core:event", 8, 4},     {"core:image", 10, 5}, {"core:menu", 44, 22},
      {"core:path", 18, 9},     {"core:resources", 2, 1}, {"core:tray", 32, 16},
      {"core:webview", 36, 4},  {"core:window", 158, 28}, {"window-state", 6, 3},
  };
  ASSERT_EQ(m.size(), std::size(rows));
  auto it = m.begin();
  std::size_t commands = 0, permissions = 0, allow_members = 0, references = 0;
  for (const Row& r : rows) {
    ASSERT_EQ(it->first, r.key);
    const PermissionManifest& pm = it->second;
    EXPECT_EQ(pm.permissions.size(), r.permissions) << r.key;
    ASSERT_TRUE(pm.default_set) << r.key;
    EXPECT_EQ(pm.default_set->identifier, "default");
    EXPECT_EQ(pm.default_set->description, "");
    EXPECT_EQ(pm.default_set->members.size(), r.defaults) << r.key;
    EXPECT_TRUE(pm.permission_sets.empty()) << r.key;
    EXPECT_FALSE(pm.global_scope_schema) << r.key;
    permissions += pm.permissions.size();
    for (const auto& [id, p] : pm.permissions) commands += p.allowed_commands.size();
    for (const std::string& member : pm.default_set->members) {
      if (pm.permissions.contains(member)) ++allow_members;
      else ++references;
    }
    ++it;
  }
  EXPECT_EQ(commands, 178u);
  EXPECT_EQ(permissions, 356u);
  EXPECT_EQ(allow_members, 103u);
  EXPECT_EQ(references, 9u);
}

TEST(PermissionManifests, EveryPermissionFollowsTheIdentifierRule) {
  for (const auto& [key, pm] : build_permission_manifests()) {
    std::set<std::string> allowed, denied;
    for (const auto& [id, p] : pm.permissions) {
      EXPECT_EQ(id, p.identifier);
      EXPECT_FALSE(p.description || p.scope.allow || p.scope.deny || p.platforms || p.version) << id;
      if (id.starts_with("allow-")) {
        ASSERT_EQ(p.allowed_commands.size(), 1u) << id;
        EXPECT_TRUE(p.denied_commands.empty()) << id;
        EXPECT_EQ(permission_identifier("allow-", p.allowed_commands[0]), id);
        allowed.insert(p.allowed_commands[0]);
      } else {
        ASSERT_TRUE(id.starts_with("deny-")) << id;
        ASSERT_EQ(p.denied_commands.size(), 1u) << id;
        EXPECT_TRUE(p.allowed_commands.empty()) << id;
        EXPECT_EQ(permission_identifier("deny-", p.denied_commands[0]), id);
        denied.insert(p.denied_commands[0]);
      }
    }
    EXPECT_EQ(allowed, denied) << key;
    if (key == "core") continue;
    for (const std::string& member : pm.default_set->members) {
      EXPECT_TRUE(member.starts_with("allow-")) << key << " " << member;
      EXPECT_TRUE(pm.permissions.contains(member)) << key << " " << member;
    }
  }
}

TEST(PermissionManifests, StoredOrderAndExamples) {
  const PermissionManifests m = build_permission_manifests();
  EXPECT_EQ(m.at("core").default_set->members,
            (std::vector<std::string>{"core:path:default", "core:event:default", "core:window:default",
                                      "core:webview:default", "core:app:default", "core:image:default",
                                      "core:resources:default", "core:menu:default", "core:tray:default"}));
  EXPECT_EQ(m.at("autostart").default_set->members,
            (std::vector<std::string>{"allow-enable", "allow-disable", "allow-is-enabled"}));
  const auto& app = m.at("core:app").default_set->members;
  ASSERT_EQ(app.size(), 8u);
  EXPECT_EQ(app[0], "allow-version");
  EXPECT_EQ(app[2], permission_identifier("allow-", kToolkitVersionCommand));
  EXPECT_EQ(app[7], "allow-supports-multiple-windows");
  const Permission& deny_version = m.at("core:app").permissions.at("deny-version");
  EXPECT_EQ(deny_version.denied_commands, std::vector<std::string>{"version"});
  EXPECT_TRUE(deny_version.allowed_commands.empty());
  EXPECT_TRUE(m.at("core:menu").permissions.contains("allow-set-as-help-menu-for-nsapp"));
  EXPECT_TRUE(m.at("core:menu").permissions.contains("deny-remove-at"));
  EXPECT_FALSE(m.at("core:app").permission_sets.contains("default"));
}

TEST(PermissionManifests, CoreDefaultResolvesToTheNineModuleDefaults) {
  const PermissionManifests m = build_permission_manifests();
  auto core = resolve_permission_set(m, "core", "default");
  ASSERT_TRUE(core) << core.error();
  EXPECT_EQ(core->size(), 97u);
  // Path first, tray last, each module's members in their stored order.
  EXPECT_EQ(core->front(), (ModuleCommand{"core:path", "resolve_directory"}));
  EXPECT_EQ(core->back(), (ModuleCommand{"core:tray", "set_icon_with_as_template"}));
  std::set<std::string> keys;
  for (const auto& c : *core) keys.insert(module_command_key(c.module_key, c.command));
  EXPECT_EQ(keys.size(), 97u);
  EXPECT_TRUE(keys.contains("plugin:window|is_fullscreen"));
  EXPECT_FALSE(keys.contains("plugin:window|set_title"));
  EXPECT_FALSE(keys.contains("plugin:app|exit"));
  EXPECT_FALSE(keys.contains("plugin:webview|print"));
  EXPECT_EQ(module_command_key("window-state", "filename"), "plugin:window-state|filename");

  EXPECT_FALSE(resolve_permission_set(m, "core", "nothing"));
  EXPECT_FALSE(resolve_permission_set(m, "core:nothing", "default"));
}

TEST(PermissionManifests, ResolutionRefusesCyclesAndUnknownMembers) {
  PermissionManifests m;
  m["a"].default_set = PermissionSet{"default", "", {"b:default"}};
  m["b"].default_set = PermissionSet{"default", "", {"a:default"}};
  m["c"].default_set = PermissionSet{"default", "", {"allow-missing"}};
  EXPECT_FALSE(resolve_permission_set(m, "a", "default"));
  EXPECT_FALSE(resolve_permission_set(m, "c", "default"));
}

}  // namespace
}  // namespace brelvik::context
