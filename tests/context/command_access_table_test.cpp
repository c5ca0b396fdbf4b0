#include "context/command_access_table.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "context/permission_manifests.h"

namespace brelvik::context {
namespace {

TEST(CommandAccessTable, KeysAndGrants) {
  const PermissionManifests m = build_permission_manifests();
  auto table = build_command_access_table(m, "brelvik.example");
  ASSERT_TRUE(table) << table.error();
  ASSERT_EQ(table->size(), 115u);
  std::vector<std::string> keys;
  for (const auto& [key, grants] : *table) keys.push_back(key);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

  const char* patterns[] = {"https://brelvik.example/*", "https://*.brelvik.example/*",
                            "http://localhost:*", "http://127.0.0.1:*"};
  for (const auto& [key, grants] : *table) {
    ASSERT_EQ(grants.size(), 5u) << key;
    EXPECT_EQ(grants[0].origin, OriginRule::kLocal) << key;
    EXPECT_FALSE(grants[0].pattern) << key;
    for (int i = 1; i < 5; ++i) {
      EXPECT_EQ(grants[i].origin, OriginRule::kRemote) << key;
      ASSERT_TRUE(grants[i].pattern) << key;
      EXPECT_EQ(grants[i].pattern->text, patterns[i - 1]) << key;
    }
    for (const AccessGrant& g : grants) {
      ASSERT_EQ(g.windows.size(), 1u);
      EXPECT_EQ(g.windows[0].pattern(), "main");
      EXPECT_TRUE(g.webviews.empty());
      EXPECT_FALSE(g.scope_id);
    }
  }

  std::set<std::string> native(native_command_names().begin(), native_command_names().end());
  EXPECT_EQ(native.size(), 12u);
  std::set<std::string> from_defaults;
  for (const char* manifest : {"core", "autostart", "window-state"}) {
    auto resolved = resolve_permission_set(m, manifest, "default");
    ASSERT_TRUE(resolved);
    for (const auto& c : *resolved) from_defaults.insert(module_command_key(c.module_key, c.command));
  }
  EXPECT_EQ(from_defaults.size(), 103u);
  std::set<std::string> module_keys, native_keys;
  for (const std::string& k : keys) (k.starts_with("plugin:") ? module_keys : native_keys).insert(k);
  EXPECT_EQ(module_keys, from_defaults);
  EXPECT_EQ(native_keys, native);
}

TEST(CommandAccessTable, OriginPatternsCompileWithTheDefaults) {
  struct Case {
    const char* text;
    const char* hostname;
    const char* port;
    const char* pathname;
  } cases[] = {
      {"https://brelvik.example/*", "brelvik.example", "", "/*"},
      {"https://*.brelvik.example/*", "*.brelvik.example", "", "/*"},
      {"http://localhost:*", "localhost", "*", "*"},
      {"http://127.0.0.1:*", "127.0.0.1", "*", "*"},
      {"https://brelvik.example/", "brelvik.example", "", "*"},
  };
  for (const Case& c : cases) {
    auto p = compile_origin_pattern(c.text);
    ASSERT_TRUE(p) << c.text << ": " << p.error();
    using url::UrlComponent;
    EXPECT_EQ(p->pattern_string(UrlComponent::kHostname), c.hostname);
    EXPECT_EQ(p->pattern_string(UrlComponent::kPort), c.port);
    EXPECT_EQ(p->pattern_string(UrlComponent::kPathname), c.pathname) << c.text;
    EXPECT_EQ(p->pattern_string(UrlComponent::kSearch), "*") << c.text;
    EXPECT_EQ(p->pattern_string(UrlComponent::kHash), "*") << c.text;
    EXPECT_EQ(p->pattern_string(UrlComponent::kUsername), "*") << c.text;
  }
  EXPECT_FALSE(compile_origin_pattern("https://exa mple/*"));
}

}  // namespace
}  // namespace brelvik::context
