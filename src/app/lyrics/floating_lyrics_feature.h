#pragma once
// The floating lyrics card's window ("lyrics"): built on the first detach, placed at the release
// point, moved and resized by the user through the window manager, closed by a dock or by being
// dropped into the dock zone at the top centre.
#include <optional>

#include "app/feature.h"
#include "core/lyrics/floating_lyrics.h"

namespace zivo {

class FloatingLyricsFeature : public Feature {
 public:
  explicit FloatingLyricsFeature(AppContext& ctx);

  // All on the event-loop thread.
  Status detach(std::optional<ScreenPoint> release);
  void dock();
  void set_size(double width, double height);
  bool check_snap_dock();

 private:
  WindowRect frame_at(ScreenPoint top_left, std::optional<WindowSize> logical_size);

  AppContext& ctx_;
};

}  // namespace zivo
