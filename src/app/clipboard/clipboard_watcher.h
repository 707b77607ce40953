#pragma once
// The clipboard watcher: every 450 ms one look at the clipboard's change counter; on a change it
// reads the text once, turns it into an entry, adds it to the history and announces it with
// "zivo://clipboard-update" then "zivo://clipboard-toast". A change it cannot read is skipped for
// good. Clipboard text never goes to the diagnostic log or to disk.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "app/event_bus.h"
#include "app/periodic_thread.h"
#include "app/unix_clock.h"
#include "core/clipboard/clipboard.h"
#include "ports/clipboard.h"

namespace zivo {

// The history shared by the watcher and the commands; each holds the lock only briefly.
class ClipboardStore {
 public:
  // The whole list after adding, or nothing when the text was already the newest.
  std::optional<std::deque<ClipboardEntry>> add(ClipboardEntry entry);
  std::deque<ClipboardEntry> entries() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  ClipboardHistory history_;
};

class ClipboardWatcher {
 public:
  using UnixSeconds = std::function<std::uint64_t()>;

  ClipboardWatcher(Clipboard& clipboard, ClipboardStore& store, EventBus& bus, UnixSeconds now);
  ~ClipboardWatcher();
  ClipboardWatcher(const ClipboardWatcher&) = delete;
  ClipboardWatcher& operator=(const ClipboardWatcher&) = delete;

  // One poll; returns the milliseconds to sleep before the next.
  int tick();

  void start();
  void stop();

 private:
  Clipboard& clipboard_;
  ClipboardStore& store_;
  EventBus& bus_;
  UnixSeconds now_;
  ClipboardChangeGate gate_;
  PeriodicThread thread_;
};


}  // namespace zivo
