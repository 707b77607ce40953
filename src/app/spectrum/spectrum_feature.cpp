/*
 * Wraps a SpectrumWatcher in the Feature lifecycle: it is built only when a loopback capture
 * exists, started by setup, stopped by shutdown or destruction, and its sent frames are counted in
 * the debug snapshot.
 */
#include "app/spectrum/spectrum_feature.h"

namespace zivo {

SpectrumFeature::SpectrumFeature(AppContext& context, LoopbackCapture* capture) {
  // With no capture, watcher_ stays null, so setup and shutdown do nothing and the debug count
  // reads 0.
  if (capture == nullptr) return;
  DiagLog& diag = context.diag;
  watcher_ = std::make_unique<SpectrumWatcher>(context.state, context.bus, *capture, SpectrumClock::now,
                                               [&diag](const std::string& line) { diag.append(line); });
}

SpectrumFeature::~SpectrumFeature() { shutdown(); }

void SpectrumFeature::setup() {
  if (watcher_) watcher_->start();
}

void SpectrumFeature::shutdown() {
  if (watcher_) watcher_->stop();
}

void SpectrumFeature::add_debug(Json& snapshot) const {
  snapshot["spectrum_frames"] = watcher_ ? watcher_->frames_sent() : 0;
}

}  // namespace zivo
