/*
 * Builds the one stored record from either source. A toast's title and body come from its XML
 * payload; a desktop notification's come from its summary and markup body, each made one line and
 * capped. Both take the app name from notification_app_name, with a fallback that tells the two
 * sources apart.
 */
#include "core/notifications/notification_sources.h"

#include <string>

#include "core/notifications/app_name.h"
#include "core/notifications/toast_payload.h"

namespace zivo {

WinNotification toast_notification(std::int64_t id, std::string_view primary_id, std::string_view payload,
                                   std::uint64_t now_secs) {
  NotificationTexts texts = toast_texts(payload);
  std::string app = notification_app_name(primary_id, texts.title, texts.body, kWindowsAppName);
  return WinNotification{id, std::move(app), std::move(texts.title), std::move(texts.body), now_secs};
}

WinNotification desktop_notification(std::uint64_t sequence, std::string_view app_name, std::string_view summary,
                                     std::string_view body, std::uint64_t now_secs) {
  std::string title = capped_text(one_line_text(summary));
  // A summary that is empty after cleaning gets the untitled title, as a toast without texts does.
  if (title.empty()) title = kUntitledNotification;
  std::string text = capped_text(one_line_text(strip_body_markup(body)));
  std::string app = notification_app_name(app_name, title, text, kDesktopAppName);
  // Ids wrap modulo 2^52 and so stay in [2^52, 2^53). Sequence 1 gives 2^52 + 1, and sequence 2^52
  // gives 2^52 again.
  const auto id = kDesktopIdBase + static_cast<std::int64_t>(sequence % static_cast<std::uint64_t>(kDesktopIdBase));
  return WinNotification{id, std::move(app), std::move(title), std::move(text), now_secs};
}

}  // namespace zivo
