#pragma once
// The PulseAudio loopback capture with its sink named: tests record a private sink so that other
// programs playing on the shared default sink cannot reach them. Empty follows the default sink.
#include <memory>
#include <string>

#include "ports/loopback_capture.h"

namespace zivo {

std::unique_ptr<LoopbackCapture> make_pulse_loopback_capture(std::string sink);

}  // namespace zivo
