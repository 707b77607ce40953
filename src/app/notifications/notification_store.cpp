/*
 * Guards one deque of notifications with a mutex; every method holds it for its whole body, and
 * the three that return a list hand back a copy of all of it, which the caller may use after the
 * lock is released.
 */
#include "app/notifications/notification_store.h"

#include <algorithm>

namespace zivo {

std::vector<WinNotification> NotificationStore::insert(WinNotification notification) {
  std::lock_guard lock(mutex_);
  insert_notification(entries_, std::move(notification));
  return {entries_.begin(), entries_.end()};
}

std::vector<WinNotification> NotificationStore::append_loaded(const std::vector<WinNotification>& rows) {
  std::lock_guard lock(mutex_);
  for (const auto& row : rows) {
    // The cap is checked before each row, so a batch can stop part way: with 3 held, a cap of 5
    // and 4 new rows, only the first 2 go in.
    if (entries_.size() >= kNotificationStoreCap) break;
    // A linear scan by id for each row; a row whose id is already held is dropped and the held
    // copy stays.
    const bool held = std::any_of(entries_.begin(), entries_.end(), [&](const auto& n) { return n.id == row.id; });
    if (!held) entries_.push_back(row);
  }
  return {entries_.begin(), entries_.end()};
}

std::vector<WinNotification> NotificationStore::list() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

void NotificationStore::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace zivo
