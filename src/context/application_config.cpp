#include "context/application_config.h"

#include "build_config.h"

namespace brelvik::context {

MainWindowConfig make_main_window_config() {
  MainWindowConfig w;
  w.label = std::string(kMainWindowLabel);
  w.url = "index.html";
  w.title = "Brelvik Print \xC2\xB7 Impresor Autom\xC3\xA1tico";
  w.width = 1120;
  w.height = 760;
  w.min_width = 880;
  w.min_height = 620;
  return w;
}

ApplicationConfig make_application_config() {
  ApplicationConfig c;
  c.product_name = std::string(kProductName);
  c.version = build::kVersion;
  c.identifier = build::kIdentifier;
  c.app.windows.push_back(make_main_window_config());
  c.build.frontend_dist = "../dist";
  c.bundle.icon = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                   "icons/icon.icns", "icons/icon.ico"};
  return c;
}

}  // namespace brelvik::context
