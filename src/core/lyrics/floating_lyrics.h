#pragma once
// The floating lyrics card's window rules: where a detach puts it, the sizes it may take and the
// zone at the top centre of the screen that docks it back into the notch. Screen pixels.
#include <optional>

#include "core/overlay/hit_test.h"

namespace zivo {

// The release point is where the pointer let go of the dragged lyrics; the card's header sits under it.
inline constexpr int kFloatingGrabOffsetX = 195;
inline constexpr int kFloatingGrabOffsetY = 28;
inline constexpr int kFloatingMinLeft = 8;
inline constexpr int kFloatingMinTop = 40;  // below the notch
inline constexpr int kFloatingDefaultLeft = 220;
inline constexpr int kFloatingDefaultTop = 88;

inline constexpr int kFloatingMinWidth = 280;
inline constexpr int kFloatingMaxWidth = 720;
inline constexpr int kFloatingMinHeight = 120;
inline constexpr int kFloatingMaxHeight = 520;

inline constexpr int kSnapDockMaxTop = 54;
inline constexpr int kSnapDockHalfWidth = 240;
inline constexpr int kSnapDockMinScreenWidth = 800;

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

// The window's top-left corner for a detach at `release` (none: the default spot).
ScreenPoint floating_lyrics_placement(std::optional<ScreenPoint> release);
WindowSize floating_lyrics_size(double width, double height);
// True when a window with its top-left corner at `top_left` lies in the dock zone.
bool in_snap_dock_zone(ScreenPoint top_left, int screen_width);

}  // namespace zivo
