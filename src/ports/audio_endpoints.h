#pragma once
// The default output and capture devices: volume, mute and peak of the output, mute and use of the
// microphone, the list of outputs and which one is the default. Every call may come from any
// thread, blocks at most for the adapter's own time-outs and never throws.
#include <memory>
#include <string>
#include <vector>

#include "core/audio/audio_state.h"
#include "core/common/result.h"

namespace zivo {

class AudioEndpoints {
 public:
  virtual ~AudioEndpoints() = default;
  // Never fails: whatever cannot be read keeps its AudioState default.
  virtual AudioState read_state() = 0;
  // The output's volume scalar, already within 0..1. Fails with the platform's error text.
  virtual Status set_volume(float level) = 0;
  // The default capture device's mute; fails when there is none.
  virtual Result<bool> mic_muted() = 0;
  virtual Status set_mic_muted(bool muted) = 0;
  // Active outputs in the platform's order; empty when they cannot be listed.
  virtual std::vector<AudioOutputDevice> output_devices() = 0;
  // Makes the output the default for every role. Fails with switch_failed_text (or the platform's
  // text when the switching mechanism itself is missing).
  virtual Status set_default_output(const std::string& id) = 0;
};

std::unique_ptr<AudioEndpoints> make_system_audio_endpoints();

}  // namespace zivo
