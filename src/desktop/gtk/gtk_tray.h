#pragma once
// The tray on Linux: a StatusNotifierItem through libayatana-appindicator, its menu exported over
// dbusmenu. AppIndicator reports no clicks on the icon; its middle click activates one item.
#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/tray.h"

typedef struct _AppIndicator AppIndicator;

namespace brelvik::desktop::gtk {

class GtkTray {
 public:
  // id: the indicator's id on the bus; icon_dir: where the icon is written as a PNG file, since
  // the indicator takes icons by file name only.
  static Result<std::unique_ptr<GtkTray>> create(App& app, TrayIconSpec spec, std::string id,
                                                 std::filesystem::path icon_dir);
  ~GtkTray();
  GtkTray(const GtkTray&) = delete;
  GtkTray& operator=(const GtkTray&) = delete;

 private:
  GtkTray(App& app, TrayIconSpec spec) : app_(app), spec_(std::move(spec)) {}
  struct Entry {
    GtkTray* tray;
    std::string id;
    GtkWidget* widget;
    gulong handler = 0;
  };
  static void on_activate(GtkMenuItem*, gpointer entry);
  Result<void> build_menu();
  void set_icon(const std::filesystem::path& icon_dir, const std::string& id);

  App& app_;
  TrayIconSpec spec_;
  GtkWidget* menu_ = nullptr;
  AppIndicator* indicator_ = nullptr;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<std::shared_ptr<CheckMenuItem>> check_items_;
};

}  // namespace brelvik::desktop::gtk
