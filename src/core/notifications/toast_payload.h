#pragma once
// The texts a notification shows: the visible <text> elements of a toast's XML payload, or the
// summary and body a desktop notification carries. Payloads are parsed with pugixml, which expands
// only the predefined and numeric character references: a DOCTYPE is skipped, never obeyed, so no
// entity of its own and nothing external is ever loaded.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zivo {

inline constexpr std::string_view kUntitledNotification = "New Notification";
inline constexpr std::string_view kBodySeparator = " \u00B7 ";
// The pill and the list show one truncated line of each text, and every list event carries the
// whole store: a longer text is cut here, so one hostile sender cannot make each event megabytes.
inline constexpr std::size_t kMaxNotificationTextBytes = 4096;
inline constexpr std::string_view kCutMark = "\u2026";

struct NotificationTexts {
  std::string title;
  std::string body;
  bool operator==(const NotificationTexts&) const = default;
};

// The non-empty texts of the payload's <text> elements in document order, each with its character
// references decoded, trimmed and made one safe line. A payload that is not well-formed XML has none.
std::vector<std::string> toast_text_elements(std::string_view payload);

// None: "New Notification" and no body; one: the title; more: the rest joined with " · ".
NotificationTexts texts_of(const std::vector<std::string>& texts);

inline NotificationTexts toast_texts(std::string_view payload) { return texts_of(toast_text_elements(payload)); }

// A desktop notification's body with its markup (<b>, <i>, <a href=...>, ...) removed and character
// references decoded; a body that is not markup at all comes back as it is.
std::string strip_body_markup(std::string_view body);

// Valid UTF-8 (a bad byte becomes U+FFFD), control characters as spaces, white space trimmed at
// both ends.
std::string one_line_text(std::string_view text);

// At most kMaxNotificationTextBytes, cut at a character boundary and marked with an ellipsis.
std::string capped_text(std::string text);

}  // namespace zivo
