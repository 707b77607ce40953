/*
 * Keeps the clipboard history behind one mutex and polls the clipboard on a periodic thread. Each
 * tick checks the change counter through the gate, then reads, builds and stores one entry. It
 * emits the full list and the new entry only when the store accepted it. Every path returns the
 * same poll interval.
 */
#include "app/clipboard/clipboard_watcher.h"

#include <chrono>

#include "core/events/event_names.h"

namespace zivo {

std::optional<std::deque<ClipboardEntry>> ClipboardStore::add(ClipboardEntry entry) {
  std::lock_guard lock(mutex_);
  if (!history_.add(std::move(entry))) return std::nullopt;
  return history_.entries();
}

std::deque<ClipboardEntry> ClipboardStore::entries() const {
  std::lock_guard lock(mutex_);
  return history_.entries();
}

void ClipboardStore::clear() {
  std::lock_guard lock(mutex_);
  history_.clear();
}

ClipboardWatcher::ClipboardWatcher(Clipboard& clipboard, ClipboardStore& store, EventBus& bus, UnixSeconds now)
    : clipboard_(clipboard), store_(store), bus_(bus), now_(std::move(now)), gate_(clipboard.sequence_number()) {}

ClipboardWatcher::~ClipboardWatcher() { stop(); }

int ClipboardWatcher::tick() {
  const std::uint32_t sequence = clipboard_.sequence_number();
  if (!gate_.changed(sequence)) return kClipboardPollMs;
  // No text, too large, or an owner that never answered: this change is skipped, not retried.
  std::optional<std::string> text = clipboard_.read_text();
  if (!text) return kClipboardPollMs;
  std::optional<ClipboardEntry> entry = make_clipboard_entry(std::move(*text), now_(), sequence);
  if (!entry) return kClipboardPollMs;
  // The toast is built before the entry is moved into the store.
  const Json toast = clipboard_entry_to_json(*entry);
  const auto list = store_.add(std::move(*entry));
  if (!list) return kClipboardPollMs;
  bus_.emit(events::kClipboardUpdate, clipboard_entries_to_json(*list));
  bus_.emit(events::kClipboardToast, toast);
  return kClipboardPollMs;
}

void ClipboardWatcher::start() {
  thread_.start([this] { return tick(); });
}

void ClipboardWatcher::stop() { thread_.stop(); }

}  // namespace zivo
