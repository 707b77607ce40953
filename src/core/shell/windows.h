#pragma once
// The three windows: labels, page addresses, titles and sizes.
#include <string>
#include <string_view>

namespace zivo {

struct WindowSpec {
  std::string label;  // "main", "taskbar", "lyrics"
  std::string url;    // "index.html", "index.html?window=taskbar", ...
  std::string title;
  int width = 0;  // logical px
  int height = 0;
  bool resizable = false;
  int min_width = 0, min_height = 0, max_width = 0, max_height = 0;  // 0 = no limit
  bool visible = true;
  bool shadow = true;
  bool skip_taskbar = false;
};

inline constexpr std::string_view kNotchLabel = "main";
inline constexpr std::string_view kTaskbarLabel = "taskbar";
inline constexpr std::string_view kLyricsLabel = "lyrics";

WindowSpec notch_window_spec();
WindowSpec taskbar_window_spec();
WindowSpec lyrics_window_spec();

}  // namespace zivo
