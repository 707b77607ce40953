#pragma once
// The file shelf: files dropped on the notch (or added by command) become records in the state
// document's `shelf_files`; the commands copy them to the clipboard as files, reveal and open them.
// Records and thumbnails are built on a worker without the state lock; the lock is taken only to
// merge the new records into the current list.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/feature.h"
#include "ports/clipboard.h"
#include "ports/file_reveal.h"
#include "ports/launcher.h"

namespace zivo {

class ShelfFeature : public Feature {
 public:
  // `clipboard` and `reveal` may be null (no display; no file manager service).
  ShelfFeature(AppContext& context, Clipboard* clipboard, FileReveal* reveal, Launcher& launcher);

  // Event-loop thread: files dragged over the notch window (true), or gone again (false).
  void on_drag_over(bool over);
  // Event-loop thread: paths dropped on the notch window, as text.
  void on_drop(std::vector<std::string> paths);

  // Any thread but the event loop: builds, merges, saves; returns the shelf after the addition.
  std::vector<ShelfFile> add_paths(const std::vector<std::string>& paths);

 private:
  void add_commands();
  std::uint64_t next_id_ms();

  AppContext& context_;
  Clipboard* clipboard_;
  FileReveal* reveal_;
  Launcher& launcher_;
  std::mutex id_mutex_;
  std::uint64_t last_id_ms_ = 0;
};

}  // namespace zivo
