#pragma once
// The window switches of the notch and taskbar windows, for the Windows host to call on the
// event-loop thread: the extended styles after building, click-through, the focus switch and
// placement in physical pixels with the window's display scale.
#include <windows.h>

#include <optional>
#include <string_view>

#include "core/overlay/placement.h"
#include "ports/shell.h"

namespace zivo {

// No activation, no taskbar button, always on top.
void apply_overlay_styles(HWND window);

// true: every click falls through to the window below; false: the window takes the cursor again.
void set_window_click_through(HWND window, bool click_through);

// false: the window never takes the keyboard focus; true: it may, and takes it now.
void set_window_focusable(HWND window, bool focusable);

// The display scale of the monitor the window is on (1.0 = 96 dpi); the system's when the window is
// null or the per-monitor query is missing.
double window_display_scale(HWND window);

// Physical pixels and scale of the primary screen.
ScreenInfo primary_screen_info();

// Moves the notch window to its place on the primary screen's top edge for `scale` (as
// window_display_scale gives it) and returns what AppState stores. The window keeps its size.
NotchPlacement place_notch_window(HWND window, std::string_view align, double scale);

// Moves and sizes a window in physical pixels without activating it.
void set_window_rect_physical(HWND window, const WindowRect& rect);

// The window's frame in physical pixels; none when it cannot be read.
std::optional<WindowRect> window_rect_physical(HWND window);

// Hands the pressed left button to the system's move loop (or its bottom-right size loop); returns
// when the user lets go.
void run_window_move_loop(HWND window, bool resize);

}  // namespace zivo
