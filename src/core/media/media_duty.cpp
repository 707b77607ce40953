/*
 * Runs the media part of one status poll. It records whether something plays, reuses the cached
 * art unless the track key changed, and sends a snapshot only when its emit state differs from the
 * last one sent. Position is rounded to whole seconds, so a playing track sends about once a
 * second and a paused one once.
 */
#include "core/media/media_duty.h"

#include <cmath>

namespace zivo {

bool media_shown(const StatusLoopFlags& flags) { return !flags.notch_asleep || flags.lyrics_window; }

int media_duty_period_ms(bool media_playing, const StatusLoopFlags& flags) {
  return media_playing && media_shown(flags) ? kMediaDutyPlayingPeriodMs : kMediaDutyQuietPeriodMs;
}

MediaEmitState media_emit_state(const MediaSnapshot& snapshot) {
  // llround turns 12.4 s into 12 and 12.6 s into 13, so small drifts within a second do not count
  // as new.
  return {track_key(snapshot), snapshot.has_session, snapshot.is_playing,
          static_cast<std::int64_t>(std::llround(snapshot.position_secs))};
}

MediaDutyResult media_duty_step(MediaDutyMemory& memory, const StatusLoopFlags& flags, MediaSnapshot plain,
                                const std::function<MediaSnapshot()>& with_thumbnail) {
  MediaDutyResult result;
  result.media_playing = plain.has_session && plain.is_playing;
  memory.media_playing = result.media_playing;
  // The playing flag is stored even while nothing shows media, so the next period choice still
  // sees it.
  if (!media_shown(flags)) return result;

  MediaSnapshot snapshot = std::move(plain);
  if (snapshot.has_session) {
    const std::string key = track_key(snapshot);
    if (key != memory.track_key) {
      snapshot = with_thumbnail();
      memory.track_key = key;
      memory.thumbnail = snapshot.thumbnail_data_url;
    } else {
      snapshot.thumbnail_data_url = memory.thumbnail;
    }
  } else {
    // Without a session the key and art are dropped, so the next track with a session always
    // fetches art anew.
    memory.thumbnail.reset();
    memory.track_key.clear();
  }

  const MediaEmitState state = media_emit_state(snapshot);
  if (memory.last_emitted && *memory.last_emitted == state) return result;
  result.to_main = !flags.notch_asleep;
  result.to_lyrics = flags.lyrics_window;
  memory.last_emitted = state;
  result.snapshot = std::move(snapshot);
  return result;
}

}  // namespace zivo
