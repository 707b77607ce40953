#pragma once
// The status poll loop's media duty: how often it looks at the sessions, when it reads album art,
// and when a snapshot is worth sending. Pages interpolate the position between events, so a
// playing track is sent about once a second and a paused one once.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/media/media_snapshot.h"
#include "core/status_loop/status_loop.h"

namespace zivo {

// While music plays where someone sees it, every 0.9 s; otherwise every 3.6 s.
inline constexpr int kMediaDutyPlayingPeriodMs = 900;
inline constexpr int kMediaDutyQuietPeriodMs = 3600;

// Media shows in the notch while it is awake, and in the lyrics window while that exists.
bool media_shown(const StatusLoopFlags& flags);
// `media_playing` is what the duty saw on its previous run.
int media_duty_period_ms(bool media_playing, const StatusLoopFlags& flags);

// What decides whether a snapshot is new to the pages.
struct MediaEmitState {
  std::string track_key;
  bool has_session = false;
  bool is_playing = false;
  std::int64_t whole_position_secs = 0;
  bool operator==(const MediaEmitState&) const = default;
};

MediaEmitState media_emit_state(const MediaSnapshot& snapshot);

struct MediaDutyMemory {
  std::string track_key;                      // of the last snapshot with a session
  std::optional<std::string> thumbnail;       // belongs to track_key
  std::optional<MediaEmitState> last_emitted; // nothing sent yet, or forgotten when the notch woke
  bool media_playing = false;                 // what the last run saw
};

struct MediaDutyResult {
  bool media_playing = false;  // for AppState's flag: it keeps the notch awake
  bool to_main = false;
  bool to_lyrics = false;
  MediaSnapshot snapshot;      // the snapshot to send
  bool sends() const { return to_main || to_lyrics; }
};

// One run, after the snapshot without art (`plain`). `with_thumbnail` builds a snapshot with art;
// it is called only when the track changed. Updates `memory`.
MediaDutyResult media_duty_step(MediaDutyMemory& memory, const StatusLoopFlags& flags, MediaSnapshot plain,
                                const std::function<MediaSnapshot()>& with_thumbnail);

}  // namespace zivo
