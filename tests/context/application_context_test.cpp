#include "context/application_context.h"

#include <gtest/gtest.h>

#include "build_config.h"
#include "context/page_scripts.h"

namespace brelvik::context {
namespace {

// Stands in for start-up's asset map: one page, no hashes.
class OnePageAssets : public AssetProvider {
 public:
  void setup(desktop::App&) override {}
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
    if (key != "/index.html") return std::nullopt;
    return std::vector<std::uint8_t>(page_.begin(), page_.end());
  }
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> entries() const override {
    return {{"/index.html", page_}};
  }
  CspHashes csp_hashes(std::string_view) const override { return {}; }

 private:
  std::vector<std::uint8_t> page_{'<', 'p', '>'};
};

TEST(ApplicationContext, MembersInOrder) {
  auto built = build_application_context(OnePageAssets{});
  ASSERT_TRUE(built) << built.error();
  const ApplicationContext& ctx = *built;

  EXPECT_EQ(ctx.config.identifier, build::kIdentifier);
  EXPECT_EQ(ctx.config.main_window().label, "main");

  ASSERT_TRUE(ctx.assets);
  EXPECT_TRUE(ctx.assets->get("/index.html"));
  EXPECT_FALSE(ctx.assets->get("/"));
  EXPECT_TRUE(ctx.assets->csp_hashes("/index.html").page.empty());

  // Present wherever the program carries its icon (the test program on Windows has no resources).
  if (ctx.default_window_icon) {
    EXPECT_GT(ctx.default_window_icon->width, 0u);
    EXPECT_EQ(ctx.default_window_icon->rgba.size(),
              std::size_t{ctx.default_window_icon->width} * ctx.default_window_icon->height * 4u);
  }

  EXPECT_EQ(ctx.package_info.name, "Brelvik Print");
  EXPECT_EQ(to_string(ctx.package_info.version), "2.0.0");

  const CommandAuthority& a = ctx.authority;
  EXPECT_EQ(a.permission_manifests.size(), 12u);
  EXPECT_EQ(a.allowed_commands.size(), 115u);
  EXPECT_TRUE(a.denied_commands.empty());
  EXPECT_TRUE(a.command_scopes.empty());
  EXPECT_TRUE(a.global_scopes.empty());
  EXPECT_TRUE(a.scope_state.empty());
  EXPECT_FALSE(a.has_app_acl);
  const std::string domain = build::kVendorDomain;
  EXPECT_EQ(a.allowed_commands.at("print_escpos_silent")[1].pattern->text, "https://" + domain + "/*");

  ASSERT_EQ(ctx.global_scripts.size(), 3u);
  EXPECT_EQ(ctx.global_scripts[0], page_api_script());
  EXPECT_EQ(ctx.global_scripts[1], autostart_page_script());
  EXPECT_EQ(ctx.global_scripts[2], window_state_page_script());
  EXPECT_NE(ctx.global_scripts[0].find("__BRELVIK__"), std::string_view::npos);
  EXPECT_NE(ctx.global_scripts[1].find("plugin:autostart|is_enabled"), std::string_view::npos);
  EXPECT_NE(ctx.global_scripts[2].find("plugin:window-state|save_window_state"), std::string_view::npos);

  EXPECT_FALSE(ctx.app_icon);
  EXPECT_FALSE(ctx.tray_icon);
}

}  // namespace
}  // namespace brelvik::context
