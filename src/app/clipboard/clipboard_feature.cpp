#include "app/clipboard/clipboard_feature.h"

namespace zivo {

ClipboardFeature::ClipboardFeature(AppContext& context, Clipboard* clipboard) {
  if (clipboard != nullptr) {
    watcher_ = std::make_unique<ClipboardWatcher>(*clipboard, store_, context.bus, unix_seconds_now);
  }
  CommandRouter& router = context.router;
  router.add("get_clipboard_history", answer_with([this](const CommandCall&) -> Result<Json> {
               return clipboard_entries_to_json(store_.entries());
             }));
  router.add("clear_clipboard_history", answer_with([this](const CommandCall&) -> Result<Json> {
               store_.clear();
               return Json();
             }));
  // A task command: the write may wait on the clipboard for up to its time-out. The history is left
  // alone; the watcher sees the change like any other copy.
  router.add("copy_clipboard_text", answer_with([clipboard](const CommandCall& call) -> Result<Json> {
               if (clipboard == nullptr) return fail(std::string(kClipboardUnavailable));
               const Status written = clipboard->write_text(call.params["text"].get<std::string>());
               if (!written) return fail(written.error());
               return Json();
             }));
}

ClipboardFeature::~ClipboardFeature() { shutdown(); }

void ClipboardFeature::setup() {
  if (watcher_) watcher_->start();
}

void ClipboardFeature::shutdown() {
  if (watcher_) watcher_->stop();
}

void ClipboardFeature::add_debug(Json& snapshot) const {
  // The count only: clipboard contents stay out of every diagnostic view.
  snapshot["clipboard_entries"] = store_.entries().size();
}

}  // namespace zivo
