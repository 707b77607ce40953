#pragma once
// The name a notification is shown under, from the sender's identifier: a Windows application
// user model id (a package family name with an app suffix, or a browser's id), or the application
// name a desktop notification gives.
#include <string>
#include <string_view>

namespace zivo {

inline constexpr std::string_view kWindowsAppName = "Windows";
// A desktop notification that names no application.
inline constexpr std::string_view kDesktopAppName = "Desktop";
inline constexpr std::string_view kGmailAppName = "Gmail";
// The host name of Gmail's web interface: a browser's notification mentioning it is Gmail's.
inline constexpr std::string_view kGmailWebHost = "mail.google.com";

// Known apps by a key the identifier contains (first match wins), else the product word of the
// identifier with a capital first letter, else `fallback`.
std::string app_name_from_id(std::string_view primary_id, std::string_view fallback = kWindowsAppName);

// As above, then "Gmail" whenever the title or body mention Gmail.
std::string notification_app_name(std::string_view primary_id, std::string_view title, std::string_view body,
                                  std::string_view fallback = kWindowsAppName);

}  // namespace zivo
