/*
 * Runs one poll of the loopback capture per tick on a PeriodicThread. Each tick opens the device
 * if needed, drains its packets into the analyser and, when an analysis is due, sends the rounded
 * bands to the notch. The value tick returns sets the next sleep. fail_capture closes the device
 * and logs each new error once, so a later tick reopens the device.
 */
#include "app/spectrum/spectrum_watcher.h"

#include <cmath>

#include "core/events/event_names.h"
#include "core/shell/windows.h"

namespace zivo {
namespace {

// Four decimals are finer than any bar can show, and keep the payload short.
double rounded(float level) { return std::round(static_cast<double>(level) * 10000.0) / 10000.0; }

}  // namespace

SpectrumWatcher::SpectrumWatcher(AppState& app_state, EventBus& bus, LoopbackCapture& capture, Clock now,
                                 ErrorLine error_line)
    : app_state_(app_state), bus_(bus), capture_(capture), now_(std::move(now)), error_line_(std::move(error_line)) {}

// The thread is stopped first, then a device that tick left open is closed.
SpectrumWatcher::~SpectrumWatcher() {
  stop();
  if (open_) capture_.close();
}

int SpectrumWatcher::tick() {
  if (app_state_.notch_asleep) {
    // Nobody sees the bars: the device is left alone until the notch wakes.
    if (open_) {
      capture_.close();
      open_ = false;
    }
    return kSpectrumAsleepPollMs;
  }
  // Opening here undoes a close made by sleep or failure on the next awake tick; the analyser
  // restarts from the new format and the current time.
  if (!open_) {
    auto format = capture_.open();
    if (!format) return fail_capture(format.error());
    open_analyser(analyser_, format.value(), now_());
    open_ = true;
  }
  const Status drained = capture_.drain([this](const CapturePacket& packet) {
    write_packet(analyser_, packet.data, packet.frames, packet.silent);
  });
  // A drain failure also closes the device. A drain that succeeds clears last_error_, so an error
  // that returns later is logged again.
  if (!drained) return fail_capture(drained.error());
  last_error_.clear();

  const SpectrumTime now = now_();
  // analyses_ counts every analysis run, even one that yields no frame; frames_sent_ counts only
  // the frames emitted.
  if (analysis_due(analyser_, now)) {
    const auto frame = analyse(analyser_, now);
    ++analyses_;
    if (frame) {
      Json bands = Json::array();
      for (float level : *frame) bands.push_back(rounded(level));
      bus_.emit_to(kNotchLabel, events::kSpectrum, bands);
      ++frames_sent_;
    }
  }
  return spectrum_sleep_ms(analyser_, now);
}

int SpectrumWatcher::fail_capture(const std::string& error) {
  if (open_) capture_.close();
  open_ = false;
  // Example: two ticks in a row failing with the same text log one line; a success between them
  // clears last_error_, so the third failure logs again.
  if (error != last_error_ && error_line_) error_line_("spectrum capture: " + error);
  last_error_ = error;
  return kSpectrumRetryMs;
}

void SpectrumWatcher::start() {
  thread_.start([this] { return tick(); });
}

void SpectrumWatcher::stop() { thread_.stop(); }

}  // namespace zivo
