/*
 * Serialises notifications for the pages and builds the demonstration entry. Keeps the store as a
 * deque that is newest first, has one entry per id and is bounded by kNotificationStoreCap.
 */
#include "core/notifications/win_notification.h"

#include <algorithm>
#include <limits>

namespace zivo {

Json notification_to_json(const WinNotification& n) {
  return Json{{"id", n.id}, {"app_name", n.app_name}, {"title", n.title}, {"body", n.body}, {"timestamp", n.timestamp}};
}

Json notifications_to_json(const std::vector<WinNotification>& list) {
  Json out = Json::array();
  for (const auto& n : list) out.push_back(notification_to_json(n));
  return out;
}

WinNotification demo_notification(std::uint64_t now_secs) {
  // A clock beyond the signed range cannot be negated; it would be absurd anyway.
  const auto secs = std::min<std::uint64_t>(now_secs, std::numeric_limits<std::int64_t>::max());
  // Example: now_secs 1700000000 gives id -1700000000. now_secs 0 gives id 0.
  return WinNotification{-static_cast<std::int64_t>(secs), std::string(kDemoAppName), std::string(kDemoTitle),
                         std::string(kDemoBody), now_secs};
}

void insert_notification(std::deque<WinNotification>& store, WinNotification notification) {
  // Removing an entry with the same id first moves a re-inserted notification to the front instead
  // of listing it twice. pop_back then drops the oldest entries beyond the cap.
  std::erase_if(store, [&](const WinNotification& n) { return n.id == notification.id; });
  store.push_front(std::move(notification));
  while (store.size() > kNotificationStoreCap) store.pop_back();
}

}  // namespace zivo
