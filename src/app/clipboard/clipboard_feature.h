#pragma once
// Clipboard history: the watcher thread from set-up to exit and the three clipboard commands.
// Without a clipboard (a host with no display) the history stays empty and copying fails with one
// text.
#include <memory>

#include "app/clipboard/clipboard_watcher.h"
#include "app/feature.h"
#include "ports/clipboard.h"

namespace zivo {

class ClipboardFeature : public Feature {
 public:
  ClipboardFeature(AppContext& context, Clipboard* clipboard);
  ~ClipboardFeature() override;

  void setup() override;
  void shutdown() override;
  void add_debug(Json& snapshot) const override;

 private:
  ClipboardStore store_;
  std::unique_ptr<ClipboardWatcher> watcher_;
};

}  // namespace zivo
