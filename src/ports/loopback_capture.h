#pragma once
// What the default output device is playing, captured without touching playback, for the live bars.
// One owner thread opens, drains and closes it.
#include <cstddef>
#include <functional>
#include <memory>

#include "core/common/result.h"
#include "core/spectrum/spectrum.h"

namespace zivo {

struct CapturePacket {
  const void* data = nullptr;  // interleaved frames in the opened format; unused when silent
  std::size_t frames = 0;
  bool silent = false;  // the platform says these frames are silence
};

class LoopbackCapture {
 public:
  virtual ~LoopbackCapture() = default;
  // Starts capturing the current default output; its format tells how to read the packets.
  virtual Result<CaptureFormat> open() = 0;
  // Hands over every packet captured since the last call, without waiting for more. A failure
  // (the device went away, the default output changed) ends the capture: close, then open again.
  virtual Status drain(const std::function<void(const CapturePacket&)>& take) = 0;
  // Releases the device; harmless when not open.
  virtual void close() = 0;
};

std::unique_ptr<LoopbackCapture> make_system_loopback_capture();

}  // namespace zivo
