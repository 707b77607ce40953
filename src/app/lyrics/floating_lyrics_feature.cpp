/*
 * Registers the floating lyrics commands on the router and drives the "lyrics" window through the
 * shell. detach builds the window if it is missing, places and shows it, and announces
 * kLyricsFloating; dock closes it and announces the opposite. Drag and resize hand the window to
 * the shell's move and resize loops and answer only when those end, so the page can follow a drag
 * with check_floating_lyrics_snap_dock. frame_at turns a top-left point into the pixel rectangle
 * used by detach and set_size, and lyrics_window_open in the shared state records whether the card
 * floats.
 */
#include "app/lyrics/floating_lyrics_feature.h"

#include <cmath>

#include "core/events/event_names.h"
#include "core/shell/windows.h"

namespace zivo {
namespace {

constexpr std::string_view kBuildFailed = "detach_floating_lyrics build failed: ";

// Both coordinates must be integers; a missing, fractional or non-numeric x or y gives no point,
// and detach then passes nullopt to floating_lyrics_placement.
std::optional<ScreenPoint> release_point(const Json& params) {
  const Json& x = params["x"];
  const Json& y = params["y"];
  if (!x.is_number_integer() || !y.is_number_integer()) return std::nullopt;
  return ScreenPoint{x.get<int>(), y.get<int>()};
}

}  // namespace

FloatingLyricsFeature::FloatingLyricsFeature(AppContext& ctx) : ctx_(ctx) {
  // Listed as a task (the build may take a while); windows live on the event loop, so the work
  // goes there and the answer comes back from it.
  ctx.router.add("detach_floating_lyrics", [this](const CommandCall& call, Reply reply) {
    const auto release = release_point(call.params);
    // The release point is read before posting and copied into the task; the reply is moved in and
    // answered once, with either the build error or an empty object.
    ctx_.shell.post([this, release, reply = std::move(reply)] {
      const Status done = detach(release);
      if (!done) return reply(fail(done.error()));
      reply(Json());
    });
  });
  ctx.router.add("dock_floating_lyrics", answer_with([this](const CommandCall&) -> Result<Json> {
                   dock();
                   return Json();
                 }));
  // Answered when the user lets go, so the page can chain the snap check onto the move.
  ctx.router.add("start_floating_lyrics_drag", [this](const CommandCall&, Reply reply) {
    // With no window there is nothing to move, so the reply is sent at once instead of waiting on
    // a move that never starts.
    if (!ctx_.shell.has_window(kLyricsLabel)) return reply(Json());
    ctx_.shell.begin_window_move(kLyricsLabel, [reply] { reply(Json()); });
  });
  ctx.router.add("start_floating_lyrics_resize", [this](const CommandCall&, Reply reply) {
    if (!ctx_.shell.has_window(kLyricsLabel)) return reply(Json());
    ctx_.shell.begin_window_resize(kLyricsLabel, [reply] { reply(Json()); });
  });
  ctx.router.add("set_floating_lyrics_size", answer_with([this](const CommandCall& call) -> Result<Json> {
                   // Width and height go through floating_lyrics_size and are then scaled to
                   // pixels in frame_at.
                   set_size(call.params["width"].get<double>(), call.params["height"].get<double>());
                   return Json();
                 }));
  ctx.router.add("check_floating_lyrics_snap_dock",
                 answer_with([this](const CommandCall&) -> Result<Json> { return Json(check_snap_dock()); }));
}

// The size is chosen in order: a given logical size times the primary screen's scale, else the
// window's current pixel size, else the spec's default times the scale. For example, logical
// 320x180 at scale 1.5 gives 480x270.
WindowRect FloatingLyricsFeature::frame_at(ScreenPoint top_left, std::optional<WindowSize> logical_size) {
  const double scale = ctx_.shell.primary_screen().scale;
  WindowRect frame{top_left.x, top_left.y, 0, 0};
  if (logical_size) {
    frame.width = static_cast<int>(std::lround(logical_size->width * scale));
    frame.height = static_cast<int>(std::lround(logical_size->height * scale));
  } else if (const auto now = ctx_.shell.window_rect(kLyricsLabel); now && now->width > 0 && now->height > 0) {
    frame.width = now->width;
    frame.height = now->height;
  } else {
    const WindowSpec window = lyrics_window_spec();
    frame.width = static_cast<int>(std::lround(window.width * scale));
    frame.height = static_cast<int>(std::lround(window.height * scale));
  }
  return frame;
}

// Creation is skipped when the window exists, so a second detach moves and reshows the card at the
// new point and keeps its current size.
Status FloatingLyricsFeature::detach(std::optional<ScreenPoint> release) {
  const ScreenPoint at = floating_lyrics_placement(release);
  if (!ctx_.shell.has_window(kLyricsLabel)) {
    if (const Status built = ctx_.shell.create_window(lyrics_window_spec()); !built) {
      // A failed build is logged and returned before any state changes, so lyrics_window_open is
      // unchanged and no event is sent.
      ctx_.diag.append(std::string(kBuildFailed) + built.error());
      return fail(built.error());
    }
  }
  ctx_.shell.set_window_rect(kLyricsLabel, frame_at(at, std::nullopt));
  ctx_.shell.show_window(kLyricsLabel);
  ctx_.shell.set_focusable(kLyricsLabel, true);
  // State and event are set only after the window has been placed and shown.
  ctx_.state.lyrics_window_open = true;
  ctx_.bus.emit(events::kLyricsFloating, true);
  return ok_status();
}

void FloatingLyricsFeature::dock() {
  if (ctx_.shell.has_window(kLyricsLabel)) ctx_.shell.close_window(kLyricsLabel);
  ctx_.state.lyrics_window_open = false;
  // Sent even without a window, so the notch page's flag is always cleared.
  ctx_.bus.emit(events::kLyricsFloating, false);
}

void FloatingLyricsFeature::set_size(double width, double height) {
  if (!ctx_.shell.has_window(kLyricsLabel)) return;
  const auto now = ctx_.shell.window_rect(kLyricsLabel);
  // The current top-left is kept so a resize from the page does not move the card; only when the
  // shell reports no rect is the default placement used.
  const ScreenPoint at = now ? ScreenPoint{now->x, now->y} : floating_lyrics_placement(std::nullopt);
  ctx_.shell.set_window_rect(kLyricsLabel, frame_at(at, floating_lyrics_size(width, height)));
}

// The window position is made relative to the primary screen's origin before the zone test. For
// example, frame x 2100 on a screen with left 1920 is tested as x 180 against that screen's width.
bool FloatingLyricsFeature::check_snap_dock() {
  if (!ctx_.shell.has_window(kLyricsLabel)) return false;
  const auto frame = ctx_.shell.window_rect(kLyricsLabel);
  if (!frame) return false;
  const ScreenInfo screen = ctx_.shell.primary_screen();
  if (!in_snap_dock_zone({frame->x - screen.left, frame->y - screen.top}, screen.width)) return false;
  dock();
  return true;
}

}  // namespace zivo
