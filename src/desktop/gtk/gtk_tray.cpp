#include "desktop/gtk/gtk_tray.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <libayatana-appindicator/app-indicator.h>

#include <system_error>

namespace brelvik::desktop::gtk {

namespace {

// Bus object paths and icon names allow letters, digits and underscores.
std::string plain_name(const std::string& id) {
  std::string out;
  for (char c : id)
    out += ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) ? c : '_';
  return out.empty() ? std::string("app") : out;
}

}  // namespace

Result<std::unique_ptr<GtkTray>> GtkTray::create(App& app, TrayIconSpec spec, std::string id,
                                                 std::filesystem::path icon_dir) {
  std::unique_ptr<GtkTray> tray(new GtkTray(app, std::move(spec)));
  if (auto built = tray->build_menu(); !built) return std::unexpected(built.error());
  std::string name = plain_name(id);
  tray->indicator_ =
      app_indicator_new(name.c_str(), "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  if (!tray->indicator_) return std::unexpected(std::string("no se pudo crear el icono de la bandeja"));
  // AppIndicator has no tooltip of its own; hosts show the title where there is no tooltip.
  const std::string& title = tray->spec_.title ? *tray->spec_.title : tray->spec_.tooltip;
  app_indicator_set_title(tray->indicator_, title.c_str());
  tray->set_icon(icon_dir, name);
  app_indicator_set_menu(tray->indicator_, GTK_MENU(tray->menu_));
  if (tray->spec_.activate_item_id) {
    for (const auto& e : tray->entries_)
      if (e->id == *tray->spec_.activate_item_id)
        app_indicator_set_secondary_activate_target(tray->indicator_, e->widget);
  }
  app_indicator_set_status(tray->indicator_, APP_INDICATOR_STATUS_ACTIVE);
  return tray;
}

GtkTray::~GtkTray() {
  // The check items outlive the menu in the application's state: their marks go nowhere now.
  for (auto& item : check_items_) item->attach_view({});
  if (indicator_) g_object_unref(indicator_);
  if (menu_) {
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
  }
}

void GtkTray::on_activate(GtkMenuItem*, gpointer data) {
  auto* entry = static_cast<Entry*>(data);
  GtkTray& tray = *entry->tray;
  if (tray.spec_.on_menu_event) tray.spec_.on_menu_event(tray.app_, MenuEvent{entry->id});
}

Result<void> GtkTray::build_menu() {
  menu_ = gtk_menu_new();
  g_object_ref_sink(menu_);
  if (!spec_.menu) return {};
  for (const auto& entry : spec_.menu->entries()) {
    GtkWidget* widget = nullptr;
    std::string id;
    std::shared_ptr<CheckMenuItem> check;
    bool enabled = true;
    if (auto* item = std::get_if<std::shared_ptr<MenuItem>>(&entry)) {
      // No accelerators: a tray menu has no window to take the keys.
      widget = gtk_menu_item_new_with_label((*item)->spec().text.c_str());
      id = (*item)->spec().id;
      enabled = (*item)->spec().enabled;
    } else if (auto* c = std::get_if<std::shared_ptr<CheckMenuItem>>(&entry)) {
      check = *c;
      widget = gtk_check_menu_item_new_with_label(check->spec().text.c_str());
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), check->is_checked());
      id = check->spec().id;
      enabled = check->spec().enabled;
    } else {
      widget = gtk_separator_menu_item_new();
    }
    if (!widget) return std::unexpected(std::string("no se pudo crear el menú de la bandeja"));
    gtk_widget_set_sensitive(widget, enabled);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), widget);
    gtk_widget_show(widget);
    if (std::holds_alternative<MenuSeparator>(entry)) continue;
    entries_.push_back(std::make_unique<Entry>(Entry{this, id, widget}));
    Entry* e = entries_.back().get();
    e->handler = g_signal_connect(widget, "activate", G_CALLBACK(&GtkTray::on_activate), e);
    if (check) {
      // GTK activates a check item whenever its mark changes: a mark set from here must not
      // come back as a click.
      check->attach_view([widget, e](bool checked) -> Result<void> {
        g_signal_handler_block(widget, e->handler);
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), checked);
        g_signal_handler_unblock(widget, e->handler);
        return {};
      });
      check_items_.push_back(std::move(check));
    }
  }
  return {};
}

// Without a file the icon stays unset, and the menu still works.
void GtkTray::set_icon(const std::filesystem::path& icon_dir, const std::string& name) {
  const auto& icon = spec_.icon;
  if (!icon || icon->width == 0 || icon->height == 0 ||
      icon->rgba.size() != std::size_t(icon->width) * icon->height * 4)
    return;
  std::error_code ec;
  std::filesystem::create_directories(icon_dir, ec);
  if (ec) return;
  std::filesystem::permissions(icon_dir, std::filesystem::perms::owner_all, ec);
  std::string icon_name = name + "-tray";
  auto file = icon_dir / (icon_name + ".png");
  auto tmp = icon_dir / (icon_name + ".png.tmp");
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
      icon->rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, int(icon->width), int(icon->height),
      int(icon->width * 4), nullptr, nullptr);
  if (!pixbuf) return;
  GError* error = nullptr;
  bool saved = gdk_pixbuf_save(pixbuf, tmp.c_str(), "png", &error, nullptr);
  g_clear_error(&error);
  g_object_unref(pixbuf);
  if (!saved) return;
  // Renamed into place, so a host never reads half a file.
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return;
  }
  app_indicator_set_icon_theme_path(indicator_, icon_dir.c_str());
  app_indicator_set_icon_full(indicator_, icon_name.c_str(), spec_.tooltip.c_str());
}

}  // namespace brelvik::desktop::gtk
