#pragma once
// The spectrum thread: captures what the default output plays, lets the analyser fold it into six
// bands and sends them to the notch as "zivo://spectrum". While the notch sleeps it lets go of the
// device and only checks back now and then; any capture failure is answered by a fresh open two
// seconds later (which also finds a new default device). A test drives tick() with its own clock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "app/app_state.h"
#include "app/event_bus.h"
#include "app/periodic_thread.h"
#include "core/spectrum/spectrum.h"
#include "ports/loopback_capture.h"

namespace zivo {

class SpectrumWatcher {
 public:
  using Clock = std::function<SpectrumTime()>;
  // Called with a capture error when it differs from the previous one (a diagnostic line).
  using ErrorLine = std::function<void(const std::string&)>;

  SpectrumWatcher(AppState& app_state, EventBus& bus, LoopbackCapture& capture, Clock now = SpectrumClock::now,
                  ErrorLine error_line = {});
  ~SpectrumWatcher();
  SpectrumWatcher(const SpectrumWatcher&) = delete;
  SpectrumWatcher& operator=(const SpectrumWatcher&) = delete;

  // One poll; returns the milliseconds to sleep before the next.
  int tick();

  void start();
  void stop();

  // Analyses run and frames sent so far; any thread (tests and benchmarks watch them).
  std::uint64_t analyses() const { return analyses_; }
  std::uint64_t frames_sent() const { return frames_sent_; }

 private:
  int fail_capture(const std::string& error);

  AppState& app_state_;
  EventBus& bus_;
  LoopbackCapture& capture_;
  Clock now_;
  ErrorLine error_line_;
  bool open_ = false;
  AnalyserState analyser_;
  std::string last_error_;
  std::atomic<std::uint64_t> analyses_{0};
  std::atomic<std::uint64_t> frames_sent_{0};
  PeriodicThread thread_;
};

}  // namespace zivo
