/*
 * Sends the current audio state to the notch and taskbar windows on each due tick, skipping
 * repeats of what was last sent.
 */
#include "app/audio/audio_duty.h"

#include "core/events/event_names.h"
#include "core/shell/windows.h"

namespace zivo {

void AudioDuty::run(const StatusLoopView& view) {
  const AudioState state = endpoints_.read_state();
  if (!audio_worth_sending(last_sent_, state, view.flags.media_playing)) return;
  const AudioTargets targets = audio_targets(view);
  const Json payload = audio_state_to_json(state);
  if (targets.notch) bus_.emit_to(kNotchLabel, events::kAudio, payload);
  if (targets.taskbar) bus_.emit_to(kTaskbarLabel, events::kAudio, payload);
  // Updated whenever the send was judged worth it, even if neither window was a target.
  last_sent_ = sent_audio_of(state);
}

}  // namespace zivo
