#pragma once
// One captured notification as the pages see it, the demonstration notification, and the store's
// rules: newest first, one entry per id, at most 24.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"

namespace zivo {

struct WinNotification {
  std::int64_t id = 0;  // the database row's Id; negative for the demonstration notification
  std::string app_name;
  std::string title;
  std::string body;
  std::uint64_t timestamp = 0;  // Unix seconds when Zivo read it
  bool operator==(const WinNotification&) const = default;
};

Json notification_to_json(const WinNotification& notification);
Json notifications_to_json(const std::vector<WinNotification>& list);

inline constexpr std::string_view kDemoAppName = "Zivo";
inline constexpr std::string_view kDemoTitle = "Notification Redirect Active";
inline constexpr std::string_view kDemoBody = "Windows alerts now animate inside Zivo instead of the bottom-right corner.";

// Its id is the negated timestamp, so it never meets a database row; two within one second share
// an id and so one entry.
WinNotification demo_notification(std::uint64_t now_secs);

inline constexpr std::size_t kNotificationStoreCap = 24;

// Drops any entry with the same id, puts the new one in front and cuts the list to the cap.
void insert_notification(std::deque<WinNotification>& store, WinNotification notification);

}  // namespace zivo
