#pragma once
// The system's media sessions as plain facts: Windows' global media sessions, MPRIS players on
// Linux. Which session Zivo shows, and everything it makes of these facts, lives in core/media and
// app/media. Every call may block on another program, so callers are blocking workers or the
// status poll loop, never the event loop; adapters bound every wait (kMediaCallTimeoutMs).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/common/result.h"
#include "core/media/media_request.h"
#include "core/media/media_timeline.h"
#include "core/media/thumbnail.h"

namespace zivo {

struct MediaProperties {
  std::string title;
  std::string artist;
  std::string album;
};

// One look at the sessions, in the platform's order. Indexes stay valid for the object's life even
// when a session goes away meanwhile: its reads then fail (empty or nothing). Used by one thread.
class MediaSessionList {
 public:
  virtual ~MediaSessionList() = default;
  virtual std::size_t size() const = 0;
  // The session's application id (AUMID); empty when it cannot be read.
  virtual std::string source_app(std::size_t index) = 0;
  // Playback status is Playing; false on any failure.
  virtual bool is_playing(std::size_t index) = 0;
  // The session the platform calls current, if it names one.
  virtual std::optional<std::size_t> current() = 0;
  virtual std::optional<MediaTimelineFacts> timeline(std::size_t index) = 0;
  virtual std::optional<MediaProperties> properties(std::size_t index) = 0;
  // The session's art when its size is allowed (thumbnail_size_allowed); art above the limit is
  // never loaded.
  virtual std::optional<MediaArt> thumbnail(std::size_t index) = 0;
  // Failure: the platform's text (media_platform_error_text) or kMediaPlayerSilentText.
  virtual Status send(std::size_t index, const MediaRequest& request) = 0;
};

class MediaSessions {
 public:
  virtual ~MediaSessions() = default;
  // Failure: the session manager (the bus) cannot be reached, with its text.
  virtual Result<std::unique_ptr<MediaSessionList>> list() = 0;
};

// This system's sessions; may be a source that lists none where the platform has no sessions.
std::unique_ptr<MediaSessions> make_system_media_sessions();

}  // namespace zivo
