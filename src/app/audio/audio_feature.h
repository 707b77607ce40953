#pragma once
// Volume, mute, microphone and output devices: the five audio commands and the status poll loop's
// audio duty. Without endpoints (a host that has none) the reads answer their defaults and the
// changes fail with one text.
#include "app/feature.h"
#include "ports/audio_endpoints.h"

namespace zivo {

class AudioFeature : public Feature {
 public:
  AudioFeature(AppContext& context, AudioEndpoints* endpoints);

 private:
  void add_commands();

  AppContext& context_;
  AudioEndpoints* endpoints_;
};

}  // namespace zivo
