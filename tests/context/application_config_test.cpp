#include "context/application_config.h"

#include <gtest/gtest.h>

#include "build_config.h"
#include "context/package_metadata.h"

namespace brelvik::context {
namespace {

TEST(ApplicationConfig, IdentityAndSections) {
  const ApplicationConfig c = make_application_config();
  EXPECT_EQ(c.product_name, "Brelvik Print");
  EXPECT_EQ(c.version, "2.0.0");
  EXPECT_EQ(c.identifier, build::kIdentifier);
  EXPECT_FALSE(c.schema);
  EXPECT_FALSE(c.main_binary_name);
  EXPECT_TRUE(c.app.with_global_page_api);
  EXPECT_FALSE(c.app.security.csp);
  EXPECT_FALSE(c.app.security.dev_csp);
  EXPECT_FALSE(c.app.security.freeze_prototype);
  EXPECT_FALSE(c.app.security.asset_protocol_enabled);
  EXPECT_FALSE(c.app.security.isolation_dir);
  EXPECT_TRUE(c.app.security.capabilities.empty());
  EXPECT_EQ(c.build.frontend_dist, "../dist");
  EXPECT_FALSE(c.build.dev_url);
  EXPECT_EQ(c.bundle.icon, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                     "icons/128x128@2x.png", "icons/icon.icns",
                                                     "icons/icon.ico"}));
  EXPECT_TRUE(c.plugins.empty());
}

TEST(ApplicationConfig, IdentifierIsTheReversedVendorDomainPlusPrint) {
  std::string domain = build::kVendorDomain, reversed;
  while (!domain.empty()) {
    auto dot = domain.rfind('.');
    reversed += (reversed.empty() ? "" : ".") + domain.substr(dot == std::string::npos ? 0 : dot + 1);
    domain.resize(dot == std::string::npos ? 0 : dot);
  }
  EXPECT_EQ(std::string(build::kIdentifier), reversed + ".print");
}

TEST(ApplicationConfig, TheOneWindow) {
  const ApplicationConfig c = make_application_config();
  ASSERT_EQ(c.app.windows.size(), 1u);
  const MainWindowConfig& w = c.main_window();
  EXPECT_EQ(w.label, "main");
  EXPECT_TRUE(w.create);
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Brelvik Print \u00B7 Impresor Autom\u00E1tico");
  EXPECT_EQ(w.width, 1120);
  EXPECT_EQ(w.height, 760);
  EXPECT_EQ(w.min_width, 880);
  EXPECT_EQ(w.min_height, 620);
  EXPECT_FALSE(w.max_width);
  EXPECT_FALSE(w.max_height);
  EXPECT_FALSE(w.x);
  EXPECT_FALSE(w.y);
  EXPECT_FALSE(w.center);
  EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable);
  EXPECT_FALSE(w.fullscreen || w.maximized);
  EXPECT_TRUE(w.focus && w.focusable && w.visible && w.decorations && w.shadow);
  EXPECT_EQ(w.title_bar_style, TitleBarStyle::kVisible);
  EXPECT_FALSE(w.transparent || w.always_on_top || w.always_on_bottom ||
               w.visible_on_all_workspaces || w.content_protected || w.skip_taskbar);
  EXPECT_TRUE(w.drag_drop_enabled);
  EXPECT_FALSE(w.incognito || w.zoom_hotkeys_enabled || w.browser_extensions_enabled);
  EXPECT_TRUE(w.browser_accelerator_keys && w.general_autofill && w.link_preview);
  EXPECT_FALSE(w.use_https_scheme || w.javascript_disabled);
  EXPECT_EQ(w.scroll_bar_style, ScrollBarStyle::kDefault);
  EXPECT_FALSE(w.user_agent || w.proxy_url || w.data_directory || w.background_color);
}

TEST(PackageMetadata, Values) {
  auto m = make_package_metadata();
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->name, "Brelvik Print");
  EXPECT_EQ(m->version, (SemanticVersion{2, 0, 0, {}, {}}));
  EXPECT_EQ(m->authors, "Brelvikan+");
  EXPECT_EQ(m->description,
            "Brelvik Print: Impresor automatico silencioso ESC/POS USB y Red LAN con "
            "personalizador de tickets");
  EXPECT_EQ(m->package_name, "brelvik-print");
}

}  // namespace
}  // namespace brelvik::context
