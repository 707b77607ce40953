#include "host/desktop/desktop_tray.h"

#include <gtk/gtk.h>
#ifdef ZIVO_HAS_APPINDICATOR
#include <libayatana-appindicator/app-indicator.h>
#endif

#include <filesystem>

namespace zivo {
namespace {

constexpr int kIconSize = 32;
constexpr std::string_view kIconName = "zivo-tray";

// The notch at rest: a black pill with two eyes, drawn here so the build needs no image files.
GdkPixbuf* draw_icon() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kIconSize, kIconSize);
  cairo_t* cr = cairo_create(surface);
  const double x = 2, y = 9, w = kIconSize - 4, h = 14, r = h / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -G_PI / 2, G_PI / 2);
  cairo_arc(cr, x + r, y + r, r, G_PI / 2, 3 * G_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.55, 0.55, 0.6);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  for (const double eye : {kIconSize / 2.0 - 5, kIconSize / 2.0 + 5}) {
    cairo_arc(cr, eye, y + r, 2.5, 0, 2 * G_PI);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, kIconSize, kIconSize);
  cairo_surface_destroy(surface);
  return pixbuf;
}

}  // namespace

struct DesktopTray::Impl {
  std::function<void(std::string_view)> on_select;
  std::vector<std::string> ids;
  GtkWidget* menu = nullptr;
  GdkPixbuf* icon = nullptr;
#ifdef ZIVO_HAS_APPINDICATOR
  AppIndicator* indicator = nullptr;
#else
  GtkStatusIcon* status_icon = nullptr;
#endif

  static void on_activate(GtkMenuItem* item, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const auto index = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(item), "zivo-index"));
    if (index < self->ids.size() && self->on_select) self->on_select(self->ids[index]);
  }

#ifndef ZIVO_HAS_APPINDICATOR
  static void on_popup(GtkStatusIcon*, guint, guint, gpointer data) {
    gtk_menu_popup_at_pointer(GTK_MENU(static_cast<Impl*>(data)->menu), nullptr);
  }
#endif
};

DesktopTray::DesktopTray() : impl_(std::make_unique<Impl>()) {}

DesktopTray::~DesktopTray() {
#ifdef ZIVO_HAS_APPINDICATOR
  if (impl_->indicator != nullptr) g_object_unref(impl_->indicator);
#else
  if (impl_->status_icon != nullptr) g_object_unref(impl_->status_icon);
#endif
  if (impl_->menu != nullptr) g_object_unref(impl_->menu);
  if (impl_->icon != nullptr) g_object_unref(impl_->icon);
}

Status DesktopTray::show(const std::string& tooltip, const std::vector<TrayItem>& items,
                         std::function<void(std::string_view id)> on_select) {
  Impl& self = *impl_;
  if (self.menu != nullptr) return fail("the tray is already shown");
  self.on_select = std::move(on_select);
  self.menu = gtk_menu_new();
  g_object_ref_sink(self.menu);
  for (std::size_t i = 0; i < items.size(); ++i) {
    self.ids.push_back(items[i].id);
    GtkWidget* item = gtk_menu_item_new_with_label(items[i].text.c_str());
    g_object_set_data(G_OBJECT(item), "zivo-index", GSIZE_TO_POINTER(i));
    g_signal_connect(item, "activate", G_CALLBACK(&Impl::on_activate), &self);
    gtk_menu_shell_append(GTK_MENU_SHELL(self.menu), item);
  }
  gtk_widget_show_all(self.menu);
  self.icon = draw_icon();

#ifdef ZIVO_HAS_APPINDICATOR
  // A StatusNotifier host loads the icon by name from a folder, so the drawing goes to a file.
  const std::filesystem::path folder = std::filesystem::path(g_get_user_cache_dir()) / "zivo";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::string file = (folder / (std::string(kIconName) + ".png")).string();
  gdk_pixbuf_save(self.icon, file.c_str(), "png", nullptr, nullptr);  // without it the host shows a blank icon
  self.indicator = app_indicator_new_with_path("zivo", std::string(kIconName).c_str(),
                                               APP_INDICATOR_CATEGORY_APPLICATION_STATUS, folder.c_str());
  if (self.indicator == nullptr) return fail("the tray icon could not be made");
  app_indicator_set_title(self.indicator, tooltip.c_str());
  app_indicator_set_menu(self.indicator, GTK_MENU(self.menu));
  app_indicator_set_status(self.indicator, APP_INDICATOR_STATUS_ACTIVE);
#else
  self.status_icon = gtk_status_icon_new_from_pixbuf(self.icon);
  gtk_status_icon_set_tooltip_text(self.status_icon, tooltip.c_str());
  gtk_status_icon_set_title(self.status_icon, tooltip.c_str());
  // Either button opens the menu: the icon has nothing else to do.
  g_signal_connect(self.status_icon, "popup-menu", G_CALLBACK(&Impl::on_popup), &self);
  g_signal_connect_swapped(self.status_icon, "activate", G_CALLBACK(+[](gpointer data) {
                             gtk_menu_popup_at_pointer(GTK_MENU(static_cast<Impl*>(data)->menu), nullptr);
                           }),
                           &self);
  gtk_status_icon_set_visible(self.status_icon, TRUE);
#endif
  return ok_status();
}

}  // namespace zivo
