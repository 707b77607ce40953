#pragma once
// Application icons for windows that bring none of their own: which desktop entry belongs to a
// window or an executable, at which size its icon is read, and the loaded pixels turned into the
// encoder's B, G, R, A rows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/icons/argb_icons.h"

namespace zivo {

// Theme icons are asked for at this size; a loader keeps the aspect inside this square.
inline constexpr int kThemeIconPixels = 48;
// The desktop entries are read again at most this often: a newly installed application gets its
// icon within this time.
inline constexpr int kDesktopEntryRefreshMs = 30000;
// The theme icon a folder gets.
inline constexpr std::string_view kFolderIconName = "folder";

// What an application's desktop entry says about who it is.
struct DesktopEntryFacts {
  std::string id;                // "org.gnome.Foo.desktop"
  std::string startup_wm_class;  // StartupWMClass, empty when absent
  std::string exec;              // Exec, with its field codes
  std::string try_exec;          // TryExec
  std::string icon;              // the entry's icon, in the loader's own form; empty: none
};

// What is known of a window's application: WM_CLASS's two halves and its executable.
struct AppIdentity {
  std::string wm_instance;
  std::string wm_class;
  std::string exe_path;
};

// The file name of the program an Exec line starts: the first word (shell quotes removed), after
// "env" and its NAME=value words; empty when there is none.
std::string exec_program_name(std::string_view exec);

// Interpreters and launchers start many applications: an executable with one of these names says
// nothing about which application a window belongs to.
bool is_shared_launcher(std::string_view program_name);

// The entry that belongs to `who`, best first: StartupWMClass equal to the window's class or
// instance; then an entry id (without ".desktop", or its last dotted part) equal to either,
// letter case ignored; then Exec's or TryExec's program equal to the executable's file name (an
// absolute Exec must equal the whole path). Within one rank the earlier entry wins (the list is
// in the desktop's precedence order). Entries without an icon never match.
std::optional<std::size_t> best_desktop_entry(const std::vector<DesktopEntryFacts>& entries, const AppIdentity& who);

// Loaded pixels (R, G, B[, A] per pixel, rows `row_stride` bytes apart, as image loaders hand them
// out) as an icon no side of which exceeds kMaxIconPixels. Nothing when the sizes do not fit the
// bytes.
std::optional<BgraIcon> rgba_rows_to_icon(int width, int height, int row_stride, int channels,
                                          const std::uint8_t* bytes, std::size_t size);

}  // namespace zivo
