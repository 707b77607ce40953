/*
 * Returns fixed specs for the three windows. The notch keeps the defaults (visible, shadowed,
 * fixed size), while the taskbar and lyrics windows start hidden, without a shadow and off the
 * taskbar.
 */
#include "core/shell/windows.h"

namespace zivo {

WindowSpec notch_window_spec() {
  return WindowSpec{.label = std::string(kNotchLabel), .url = "index.html", .title = "Zivo",
                    .width = 780, .height = 300};
}

WindowSpec taskbar_window_spec() {
  return WindowSpec{.label = std::string(kTaskbarLabel), .url = "index.html?window=taskbar",
                    .title = "Zivo Taskbar", .width = 1280, .height = 72, .visible = false,
                    .shadow = false, .skip_taskbar = true};
}

WindowSpec lyrics_window_spec() {
  // Only the lyrics window is resizable, and only between 280×120 and 720×520.
  return WindowSpec{.label = std::string(kLyricsLabel), .url = "index.html?window=lyrics",
                    .title = "Zivo Floating Lyrics", .width = 390, .height = 186, .resizable = true,
                    .min_width = 280, .min_height = 120, .max_width = 720, .max_height = 520,
                    .visible = false, .shadow = false, .skip_taskbar = true};
}

}  // namespace zivo
