// Desktop entries through GIO (GDesktopAppInfo), icon files through GtkIconTheme, pixels through
// gdk-pixbuf (PNG, SVG, XPM). GtkIconTheme is not thread-safe and the default one belongs to the
// GTK thread, so every calling thread gets a private theme of its own: no lock is held while a
// theme reads its folders, and no thread ever touches another's theme.
#include "platform/linux/app_icons.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "core/common/ascii.h"
#include "core/icons/icon_cache.h"
#include "core/icons/png_icon.h"

#include <gio/gdesktopappinfo.h>
#include <gtk/gtk.h>

namespace zivo {
namespace {

struct GFreeText {
  void operator()(char* text) const { g_free(text); }
};
using GText = std::unique_ptr<char, GFreeText>;
struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <class T>
using GRef = std::unique_ptr<T, GObjectUnref>;

std::string text_or_empty(const char* text) { return text != nullptr ? text : ""; }

std::vector<DesktopEntryFacts> read_desktop_entries() {
  std::vector<DesktopEntryFacts> out;
  GList* all = g_app_info_get_all();
  for (GList* item = all; item != nullptr; item = item->next) {
    GRef<GAppInfo> info(G_APP_INFO(item->data));
    if (!G_IS_DESKTOP_APP_INFO(info.get())) continue;
    auto* desktop = G_DESKTOP_APP_INFO(info.get());
    DesktopEntryFacts facts;
    facts.id = text_or_empty(g_app_info_get_id(info.get()));
    facts.startup_wm_class = text_or_empty(g_desktop_app_info_get_startup_wm_class(desktop));
    facts.exec = text_or_empty(g_app_info_get_commandline(info.get()));
    GText try_exec(g_desktop_app_info_get_string(desktop, "TryExec"));
    facts.try_exec = text_or_empty(try_exec.get());
    if (GIcon* icon = g_app_info_get_icon(info.get())) {
      GText serialized(g_icon_to_string(icon));
      facts.icon = text_or_empty(serialized.get());
    }
    out.push_back(std::move(facts));
  }
  g_list_free(all);
  return out;
}

// Reading every entry costs a few milliseconds: the list is kept and read again after a while.
class DesktopEntries {
 public:
  std::shared_ptr<const std::vector<DesktopEntryFacts>> get() {
    const auto now = std::chrono::steady_clock::now();
    {
      std::lock_guard lock(mutex_);
      if (entries_ && now - read_at_ < std::chrono::milliseconds(kDesktopEntryRefreshMs)) return entries_;
    }
    auto fresh = std::make_shared<const std::vector<DesktopEntryFacts>>(read_desktop_entries());
    std::lock_guard lock(mutex_);
    entries_ = fresh;
    read_at_ = now;
    return fresh;
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<const std::vector<DesktopEntryFacts>> entries_;
  std::chrono::steady_clock::time_point read_at_;
};

DesktopEntries& desktop_entries() {
  static DesktopEntries entries;
  return entries;
}

// Successful window lookups by class, instance and executable; failures are tried again.
IconCache& window_icons() {
  static IconCache cache;
  return cache;
}

// The desktop's chosen theme when GNOME's settings name one; else GTK's default, then hicolor.
void use_desktop_theme(GtkIconTheme* theme) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
  if (schema == nullptr) return;
  const bool has_key = g_settings_schema_has_key(schema, "icon-theme");
  g_settings_schema_unref(schema);
  if (!has_key) return;
  GRef<GSettings> settings(g_settings_new("org.gnome.desktop.interface"));
  GText name(g_settings_get_string(settings.get(), "icon-theme"));
  if (name && name.get()[0] != '\0') gtk_icon_theme_set_custom_theme(theme, name.get());
}

GtkIconTheme* thread_icon_theme() {
  struct Owned {
    GtkIconTheme* theme = nullptr;
    ~Owned() {
      if (theme != nullptr) g_object_unref(theme);
    }
  };
  thread_local Owned owned;
  if (owned.theme == nullptr) {
    owned.theme = gtk_icon_theme_new();
    use_desktop_theme(owned.theme);
  }
  return owned.theme;
}

std::optional<std::string> load_icon_file(const char* file) {
  GError* error = nullptr;
  GRef<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_file_at_size(file, kThemeIconPixels, kThemeIconPixels, &error));
  if (error != nullptr) g_error_free(error);
  if (!pixbuf || gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8) return std::nullopt;
  const auto icon = rgba_rows_to_icon(gdk_pixbuf_get_width(pixbuf.get()), gdk_pixbuf_get_height(pixbuf.get()),
                                      gdk_pixbuf_get_rowstride(pixbuf.get()), gdk_pixbuf_get_n_channels(pixbuf.get()),
                                      gdk_pixbuf_read_pixels(pixbuf.get()), gdk_pixbuf_get_byte_length(pixbuf.get()));
  if (!icon) return std::nullopt;
  return icon_data_url(icon->width, icon->height, icon->bgra);
}

std::optional<std::string> icon_url(GIcon* icon) {
  if (icon == nullptr) return std::nullopt;
  if (G_IS_FILE_ICON(icon)) {
    GText path(g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon))));
    return path ? load_icon_file(path.get()) : std::nullopt;
  }
  GRef<GtkIconInfo> info(
      gtk_icon_theme_lookup_by_gicon(thread_icon_theme(), icon, kThemeIconPixels, GTK_ICON_LOOKUP_FORCE_SIZE));
  if (!info) return std::nullopt;
  const char* file = gtk_icon_info_get_filename(info.get());
  return file != nullptr ? load_icon_file(file) : std::nullopt;
}

// Icon= as a desktop entry writes it: a theme name or an absolute file.
std::optional<std::string> icon_url(const std::string& serialized) {
  if (serialized.empty()) return std::nullopt;
  GError* error = nullptr;
  GRef<GIcon> icon(g_icon_new_for_string(serialized.c_str(), &error));
  if (error != nullptr) g_error_free(error);
  return icon_url(icon.get());
}

// Read with GKeyFile, not GDesktopAppInfo: that one refuses an entry whose program is missing,
// whose icon is still worth showing.
std::optional<std::string> desktop_file_icon(const std::string& path) {
  std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> file(g_key_file_new(), &g_key_file_free);
  if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr)) return std::nullopt;
  GText icon(g_key_file_get_locale_string(file.get(), G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_ICON, nullptr,
                                          nullptr));
  return icon ? icon_url(std::string(icon.get())) : std::nullopt;
}

}  // namespace

std::optional<std::string> app_icon_for(const AppIdentity& who) {
  if (who.wm_class.empty() && who.wm_instance.empty() && who.exe_path.empty()) return std::nullopt;
  const std::string key = who.wm_class + '\n' + who.wm_instance + '\n' + who.exe_path;
  if (auto cached = window_icons().find(key)) return cached;
  const auto entries = desktop_entries().get();
  const auto best = best_desktop_entry(*entries, who);
  if (!best) return std::nullopt;
  auto found = icon_url((*entries)[*best].icon);
  if (found) window_icons().insert(key, *found);
  return found;
}

std::optional<std::string> app_icon_for_path(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error) return std::nullopt;
  if (std::filesystem::is_directory(status)) {
    GRef<GIcon> folder(g_themed_icon_new(std::string(kFolderIconName).c_str()));
    return icon_url(folder.get());
  }
  if (!std::filesystem::is_regular_file(status)) return std::nullopt;
  if (ascii_lowered(path).ends_with(".desktop")) return desktop_file_icon(path);
  if (access(path.c_str(), X_OK) != 0) return std::nullopt;
  return app_icon_for(AppIdentity{"", "", path});
}

}  // namespace zivo
