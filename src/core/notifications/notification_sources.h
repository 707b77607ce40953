#pragma once
// A notification as each source hands it over, turned into the one record the store keeps: a row
// of the Windows notification database, or a Notify call seen on the desktop's session bus.
#include <cstdint>
#include <string_view>

#include "core/notifications/win_notification.h"

namespace zivo {

// Windows' own toast banner, hidden while Zivo shows notifications instead: a top-level window of
// this class with exactly this title.
inline constexpr std::string_view kToastBannerClass = "Windows.UI.Core.CoreWindow";
inline constexpr std::string_view kToastBannerTitle = "New notification";

// A database row: its Id, its handler's primary identifier (empty without a handler) and the
// toast's XML payload.
WinNotification toast_notification(std::int64_t id, std::string_view primary_id, std::string_view payload,
                                   std::uint64_t now_secs);

// Desktop notifications get ids from here on: far above any row Id a notification database
// reaches, below the demonstration's negative ids, and exact in a page's numbers (under 2^53).
inline constexpr std::int64_t kDesktopIdBase = std::int64_t{1} << 52;

// The n-th (from 1) Notify call since start: its application name, summary and body (markup).
WinNotification desktop_notification(std::uint64_t sequence, std::string_view app_name, std::string_view summary,
                                     std::string_view body, std::uint64_t now_secs);

}  // namespace zivo
