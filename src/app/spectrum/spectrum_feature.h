#pragma once
// The live bars' analyser thread, from set-up to exit. Without a loopback capture (a host that has
// none) nothing runs and the page's bars follow the output peak instead.
#include <memory>

#include "app/feature.h"
#include "app/spectrum/spectrum_watcher.h"
#include "ports/loopback_capture.h"

namespace zivo {

class SpectrumFeature : public Feature {
 public:
  SpectrumFeature(AppContext& context, LoopbackCapture* capture);
  ~SpectrumFeature() override;

  void setup() override;
  void shutdown() override;
  void add_debug(Json& snapshot) const override;

 private:
  std::unique_ptr<SpectrumWatcher> watcher_;
};

}  // namespace zivo
