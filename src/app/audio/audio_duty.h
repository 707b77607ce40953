#pragma once
// The status poll loop's audio duty: reads the endpoints, and sends "zivo://audio" to the notch
// and the taskbar when the state is worth sending. Runs on the loop's thread only.
#include <optional>

#include "app/event_bus.h"
#include "app/status_loop/status_poll_loop.h"
#include "core/audio/audio_duty.h"
#include "ports/audio_endpoints.h"

namespace zivo {

class AudioDuty : public StatusDuty {
 public:
  AudioDuty(AudioEndpoints& endpoints, EventBus& bus) : endpoints_(endpoints), bus_(bus) {}

  bool due(const StatusLoopView& view) const override { return audio_duty_due(view); }
  void run(const StatusLoopView& view) override;
  void on_notch_woke() override { last_sent_.reset(); }

 private:
  AudioEndpoints& endpoints_;
  EventBus& bus_;
  std::optional<SentAudio> last_sent_;  // none: nothing sent since start or since the notch woke
};

}  // namespace zivo
