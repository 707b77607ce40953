#pragma once
// The notifications Zivo holds, newest first, shared by the watcher, the desktop source and the
// commands. The lock is held only to change or copy the list, never while an event goes out.
#include <deque>
#include <mutex>
#include <vector>

#include "core/notifications/win_notification.h"

namespace zivo {

class NotificationStore {
 public:
  // Inserts by the store's rules and returns the whole list after it, newest first.
  std::vector<WinNotification> insert(WinNotification notification);
  // The load at start: appended behind what is there (newest first), without replacing an id
  // already held, up to the cap.
  std::vector<WinNotification> append_loaded(const std::vector<WinNotification>& rows);
  std::vector<WinNotification> list() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::deque<WinNotification> entries_;
};

}  // namespace zivo
