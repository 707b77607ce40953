#pragma once
// Transport requests from control_media, and the texts a failed request answers with.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zivo {

enum class MediaAction { kToggle, kNext, kPrevious, kPause, kPlay, kSeek };

struct MediaRequest {
  MediaAction action = MediaAction::kToggle;
  std::int64_t position_ticks = 0;  // kSeek only
  bool operator==(const MediaRequest&) const = default;
};

// The exact action texts "toggle", "next", "prev", "pause", "play" and "seek" (with seconds).
// Anything else, and "seek" without seconds, asks for nothing: the command does nothing and
// succeeds.
std::optional<MediaRequest> media_request(std::string_view action, std::optional<double> seek_secs);

// No session to send a request to.
inline constexpr std::string_view kNoMediaSessionText = "No media session is available";
// The platform's media service cannot be reached.
inline constexpr std::string_view kMediaServiceUnavailableText = "Media sessions are not available";
// A player that did not answer within kMediaCallTimeoutMs, or was silent a moment ago.
inline constexpr std::string_view kMediaPlayerSilentText = "The media player did not answer";

// Every call to a media platform or player waits at most this long: a player that never answers
// must not hold a worker, or the status poll loop, for good.
inline constexpr int kMediaCallTimeoutMs = 2000;
// A player that let a call time out is not asked again for this long; the sessions around it are
// listed without waiting on it.
inline constexpr int kSilentPlayerPauseMs = 15000;

// A platform failure as the page sees it: its message, then its code in parentheses.
std::string media_platform_error_text(std::string_view message, std::string_view code);

}  // namespace zivo
