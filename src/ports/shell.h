#pragma once
// The desktop shell a host provides: labelled windows with web views, the event loop, and delivery
// of messages to pages. The Linux desktop host, the Windows host and the browser host implement it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.h"
#include "core/shell/windows.h"

namespace zivo {

// Physical pixels on the virtual screen.
struct WindowRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The primary screen in physical pixels and its display scale (1.0 = 96 dpi). left and top place
// it on the virtual screen: a primary monitor right of another starts at that one's width.
struct ScreenInfo {
  int width = 1920;
  int height = 1080;
  double scale = 1.0;
  int left = 0;
  int top = 0;
};

class Shell {
 public:
  virtual ~Shell() = default;

  // --- event loop; both may be called from any thread ---
  virtual void post(std::function<void()> task) = 0;
  // Ends the event loop with `exit_code`; the host runs the exit hook before the loop returns.
  virtual void quit(int exit_code) = 0;

  // --- page delivery; any thread, never blocks, never fails the caller ---
  // `message` is one bridge message ({"event": ..., "payload": ...}) as JSON text.
  virtual void deliver_to_all(const std::string& message) = 0;
  virtual void deliver_to(std::string_view label, const std::string& message) = 0;

  // --- windows; event-loop thread only. Unknown labels are ignored. ---
  virtual Status create_window(const WindowSpec& details) = 0;
  virtual bool has_window(std::string_view label) = 0;
  virtual void show_window(std::string_view label) = 0;
  virtual void hide_window(std::string_view label) = 0;
  virtual void close_window(std::string_view label) = 0;
  virtual std::optional<bool> is_window_visible(std::string_view label) = 0;
  virtual void set_window_rect(std::string_view label, const WindowRect& rect) = 0;
  virtual void set_click_through(std::string_view label, bool click_through) = 0;
  // false: the window never takes the keyboard focus (clicks still reach it); true: it may, and
  // takes it now so a text field can be typed into.
  virtual void set_focusable(std::string_view label, bool focusable) = 0;
  // Window sleep: asleep lowers the web view's memory target and suspends it where the engine
  // allows; awake resumes it. Showing and hiding stay separate calls.
  virtual void set_view_asleep(std::string_view label, bool asleep) = 0;
  // The primary screen; a host without real screens answers 1920 x 1080 at scale 1.
  virtual ScreenInfo primary_screen() = 0;

  // --- a window the user moves (the floating lyrics card); event-loop thread ---
  // Its frame on the virtual screen, when the host knows it.
  virtual std::optional<WindowRect> window_rect(std::string_view /*label*/) { return std::nullopt; }
  // Hand the pressed mouse button to the system's move (or bottom-right resize) of the window;
  // `done` runs on the event loop once the user lets go (at once on hosts without a pointer).
  virtual void begin_window_move(std::string_view /*label*/, std::function<void()> done) { done(); }
  virtual void begin_window_resize(std::string_view /*label*/, std::function<void()> done) { done(); }
};

}  // namespace zivo
