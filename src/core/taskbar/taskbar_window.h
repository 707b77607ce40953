#pragma once
// Where the taskbar window sits and how the screen's work area changes while the native taskbar is
// hidden.
#include <cstdint>
#include <string_view>

namespace zivo {

inline constexpr int kTaskbarWindowWidth = 1280;        // logical px
inline constexpr int kTaskbarCollapsedCanvas = 72;      // logical px, the bar alone
inline constexpr int kTaskbarExpandedCanvas = 400;      // logical px, room for a panel above the bar
inline constexpr int kTaskbarPlacementMargin = 16;          // logical px, for "left" and "right"
// A work area lower than this would leave maximized windows unusable.
inline constexpr int kMinWorkAreaHeight = 200;          // physical px
// The settings broadcast after a work-area change skips hung windows at once and gives each slow
// one this long.
inline constexpr int kWorkAreaBroadcastTimeoutMs = 200;

struct TaskbarPlacement {
  int x = 0, y = 0, width = 0, height = 0;  // physical px, relative to the primary screen
  std::int32_t scale_milli = 1000;
  bool operator==(const TaskbarPlacement&) const = default;
};

// "left" and "right" exactly; anything else is centred. Never left of the screen; the bottom edge
// is the screen's.
TaskbarPlacement place_taskbar(std::string_view position, int screen_width, int screen_height, double scale,
                               int canvas_height);

int taskbar_canvas_height(bool expanded);

struct ScreenArea {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const ScreenArea&) const = default;
};

// The work area while the native taskbar is hidden: the whole primary screen.
ScreenArea full_work_area(int screen_width, int screen_height);

}  // namespace zivo
