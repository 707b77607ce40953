/*
 * The status loop's audio duty: how often it is due, which rounded state counts as a change, and
 * which windows receive it.
 */
#include "core/audio/audio_duty.h"

#include <climits>
#include <cmath>

namespace zivo {

bool audio_duty_due(const StatusLoopView& view) {
  if (view.nothing_visible) return false;
  return duty_due(view, view.flags.media_playing ? kAudioDutyPlayingMs : kAudioDutyQuietMs);
}

int volume_percent(float volume) {
  // Example: 0.494f gives 49.4, which rounds to 49; 0.495f rounds to 50.
  const double percent = std::round(100.0 * static_cast<double>(volume));
  if (std::isnan(percent)) return 0;
  if (percent >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (percent <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(percent);
}

SentAudio sent_audio_of(const AudioState& state) {
  return SentAudio{state.master_muted, volume_percent(state.master_volume), state.mic_muted, state.mic_in_use};
}

bool audio_worth_sending(const std::optional<SentAudio>& last, const AudioState& state, bool media_playing) {
  // With nothing remembered, the read is always sent; otherwise the rounded volume decides, so
  // 0.491 after 0.489 (both 49) is not sent.
  return media_playing || !last || *last != sent_audio_of(state);
}

AudioTargets audio_targets(const StatusLoopView& view) {
  return AudioTargets{!view.flags.notch_asleep, view.taskbar_showing};
}

}  // namespace zivo
