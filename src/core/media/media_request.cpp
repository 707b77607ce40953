/*
 * Maps control_media's action text to a transport request and turns platform failures into page
 * text.
 */
#include "core/media/media_request.h"

#include "core/media/media_timeline.h"

namespace zivo {

std::optional<MediaRequest> media_request(std::string_view action, std::optional<double> seek_secs) {
  if (action == "toggle") return MediaRequest{MediaAction::kToggle};
  if (action == "next") return MediaRequest{MediaAction::kNext};
  if (action == "prev") return MediaRequest{MediaAction::kPrevious};
  if (action == "pause") return MediaRequest{MediaAction::kPause};
  if (action == "play") return MediaRequest{MediaAction::kPlay};
  // seek_ticks makes a negative or NaN seek ask for position 0.
  if (action == "seek" && seek_secs) return MediaRequest{MediaAction::kSeek, seek_ticks(*seek_secs)};
  return std::nullopt;
}

std::string media_platform_error_text(std::string_view message, std::string_view code) {
  // An empty message becomes a generic text: message "" with code "42" gives "Media request failed
  // (42)".
  std::string text(message.empty() ? std::string_view("Media request failed") : message);
  if (!code.empty()) text += " (" + std::string(code) + ")";
  return text;
}

}  // namespace zivo
