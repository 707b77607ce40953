#pragma once
// The status poll loop's audio duty: when it runs, when a read state is worth sending, and to which
// windows. While music plays the pages want a fresh peak for their meters, so every read is sent;
// otherwise only a change a user would notice (mute, a whole per cent of volume, the microphone).
#include <optional>

#include "core/audio/audio_state.h"
#include "core/status_loop/status_loop.h"

namespace zivo {

inline constexpr int kAudioDutyPlayingMs = 600;
inline constexpr int kAudioDutyQuietMs = 3000;

// Never while nothing is visible.
bool audio_duty_due(const StatusLoopView& view);

// round(100 x volume), saturating.
int volume_percent(float volume);

// What the duty remembers of the last state it sent. Nothing sent yet (or the notch has just woken)
// is "unknown": the next state is sent whatever it holds.
struct SentAudio {
  bool master_muted = false;
  int volume_percent = 0;
  bool mic_muted = false;
  bool mic_in_use = false;
  bool operator==(const SentAudio&) const = default;
};

SentAudio sent_audio_of(const AudioState& state);
bool audio_worth_sending(const std::optional<SentAudio>& last, const AudioState& state, bool media_playing);

struct AudioTargets {
  bool notch = false;    // the window labelled "main", while the notch is awake
  bool taskbar = false;  // while the taskbar is enabled and awake
};
AudioTargets audio_targets(const StatusLoopView& view);

}  // namespace zivo
