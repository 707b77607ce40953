/*
 * Puts the app's icon in the system tray with a menu of caller-supplied items and reports which
 * one the user picked. When the build has libayatana-appindicator it uses an AppIndicator loaded
 * from the icon theme folder beside the executable; otherwise it uses a GtkStatusIcon. Each menu
 * item stores its position as object data, and the shared activate handler maps that position back
 * to the caller's id. show() builds everything once, and the destructor releases the icon and the
 * menu.
 */
#include "host/desktop/desktop_tray.h"

#include <gtk/gtk.h>
#ifdef ZIVO_HAS_APPINDICATOR
#include <libayatana-appindicator/app-indicator.h>
#endif

#include <filesystem>

#include "ports/environment.h"

namespace zivo {
namespace {

constexpr const char* kIconName = "zivo";

// Zivo's icon as the build converted it from assets/zivo.svg: an icon theme folder beside the
// executable, holding hicolor/<size>x<size>/apps/zivo.png.
std::filesystem::path icon_theme_folder() {
  // Resolved from the running executable's folder, not from the working directory.
  return std::filesystem::path(executable_path()).parent_path() / "icons";
}

}  // namespace

// The ids are parallel to the menu items: the item at position i reports ids[i]. The menu holds
// its own reference from g_object_ref_sink, which the destructor drops.
struct DesktopTray::Impl {
  std::function<void(std::string_view)> on_select;
  std::vector<std::string> ids;
  GtkWidget* menu = nullptr;
#ifdef ZIVO_HAS_APPINDICATOR
  AppIndicator* indicator = nullptr;
#else
  GtkStatusIcon* status_icon = nullptr;
#endif

  static void on_activate(GtkMenuItem* item, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // Reads the position stored by show(). The bounds check and the empty-callback check make a
    // stray index or a missing on_select do nothing.
    const auto index = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(item), "zivo-index"));
    if (index < self->ids.size() && self->on_select) self->on_select(self->ids[index]);
  }

#ifndef ZIVO_HAS_APPINDICATOR
  static void on_popup(GtkStatusIcon*, guint, guint, gpointer data) {
    // The status icon's right-click signal; left click is wired separately in show().
    gtk_menu_popup_at_pointer(GTK_MENU(static_cast<Impl*>(data)->menu), nullptr);
  }
#endif
};

DesktopTray::DesktopTray() : impl_(std::make_unique<Impl>()) {}

// The signal handlers hold a raw pointer to Impl, so the icon is released here together with the
// Impl that pointer names.
DesktopTray::~DesktopTray() {
#ifdef ZIVO_HAS_APPINDICATOR
  if (impl_->indicator != nullptr) g_object_unref(impl_->indicator);
#else
  if (impl_->status_icon != nullptr) g_object_unref(impl_->status_icon);
#endif
  if (impl_->menu != nullptr) g_object_unref(impl_->menu);
}

Status DesktopTray::show(const std::string& tooltip, const std::vector<TrayItem>& items,
                         std::function<void(std::string_view id)> on_select) {
  Impl& self = *impl_;
  // A second call fails here, because the menu from the first call is still set.
  if (self.menu != nullptr) return fail("the tray is already shown");
  self.on_select = std::move(on_select);
  self.menu = gtk_menu_new();
  // Sinks the floating reference so the menu stays alive until the destructor's unref, even when
  // no indicator takes it.
  g_object_ref_sink(self.menu);
  for (std::size_t i = 0; i < items.size(); ++i) {
    self.ids.push_back(items[i].id);
    GtkWidget* item = gtk_menu_item_new_with_label(items[i].text.c_str());
    // The position is packed into the pointer itself, with no allocation, and unpacked by
    // on_activate with GPOINTER_TO_SIZE.
    g_object_set_data(G_OBJECT(item), "zivo-index", GSIZE_TO_POINTER(i));
    g_signal_connect(item, "activate", G_CALLBACK(&Impl::on_activate), &self);
    gtk_menu_shell_append(GTK_MENU_SHELL(self.menu), item);
  }
  gtk_widget_show_all(self.menu);
  const std::filesystem::path themes = icon_theme_folder();

#ifdef ZIVO_HAS_APPINDICATOR
  // A StatusNotifier host looks the icon up by name in the theme folder it is given.
  self.indicator = app_indicator_new_with_path("zivo", kIconName, APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                               themes.c_str());
  // Returns with the menu already built, so a later show() still fails with "already shown".
  if (self.indicator == nullptr) return fail("the tray icon could not be made");
  app_indicator_set_title(self.indicator, tooltip.c_str());
  app_indicator_set_menu(self.indicator, GTK_MENU(self.menu));
  app_indicator_set_status(self.indicator, APP_INDICATOR_STATUS_ACTIVE);
#else
  const std::filesystem::path file = themes / "hicolor" / "32x32" / "apps" / (std::string(kIconName) + ".png");
  std::error_code missing;
  // The error_code overload does not throw; a failed check counts as missing and falls back to
  // looking up the icon by name.
  self.status_icon = std::filesystem::exists(file, missing) ? gtk_status_icon_new_from_file(file.c_str())
                                                             : gtk_status_icon_new_from_icon_name(kIconName);
  gtk_status_icon_set_tooltip_text(self.status_icon, tooltip.c_str());
  gtk_status_icon_set_title(self.status_icon, tooltip.c_str());
  // Either button opens the menu: the icon has nothing else to do.
  g_signal_connect(self.status_icon, "popup-menu", G_CALLBACK(&Impl::on_popup), &self);
  // The swapped connect passes &self as the first argument, so this captureless lambda, turned
  // into a function pointer by '+', takes only the data.
  g_signal_connect_swapped(self.status_icon, "activate", G_CALLBACK(+[](gpointer data) {
                             gtk_menu_popup_at_pointer(GTK_MENU(static_cast<Impl*>(data)->menu), nullptr);
                           }),
                           &self);
  gtk_status_icon_set_visible(self.status_icon, TRUE);
#endif
  return ok_status();
}

}  // namespace zivo
