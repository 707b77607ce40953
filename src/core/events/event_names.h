/*
 * Names every event as a constant string that starts with kPrefix, so that senders and receivers
 * compare the same text. It also declares the check a name from a page must pass. Every constant
 * here has that shape and is shorter than 64 bytes, so each one passes is_valid_event_name.
 */
#pragma once
// Every event the native half and the pages exchange.
#include <string_view>

namespace zivo::events {

// is_valid_event_name requires this prefix and at least one character after it.
inline constexpr std::string_view kPrefix = "zivo://";

// Kept in alphabetical order of the part after the prefix.
inline constexpr std::string_view kAppContext = "zivo://app-context";
inline constexpr std::string_view kAudio = "zivo://audio";
inline constexpr std::string_view kClick = "zivo://click";
inline constexpr std::string_view kClipboardToast = "zivo://clipboard-toast";
inline constexpr std::string_view kClipboardUpdate = "zivo://clipboard-update";
inline constexpr std::string_view kConnectivity = "zivo://connectivity";
inline constexpr std::string_view kDragOver = "zivo://drag-over";
inline constexpr std::string_view kFullscreen = "zivo://fullscreen";
inline constexpr std::string_view kGamingMode = "zivo://gaming-mode";
inline constexpr std::string_view kHover = "zivo://hover";
inline constexpr std::string_view kLyricsFloating = "zivo://lyrics-floating";
inline constexpr std::string_view kLyricsOffsetDelta = "zivo://lyrics-offset-delta";
inline constexpr std::string_view kLyricsSync = "zivo://lyrics-sync";
inline constexpr std::string_view kMaximized = "zivo://maximized";
inline constexpr std::string_view kMedia = "zivo://media";
inline constexpr std::string_view kOpenUpdater = "zivo://open-updater";
inline constexpr std::string_view kOpenWindows = "zivo://open-windows";
inline constexpr std::string_view kPowerToast = "zivo://power-toast";
inline constexpr std::string_view kShelfUpdated = "zivo://shelf-updated";
inline constexpr std::string_view kSpectrum = "zivo://spectrum";
inline constexpr std::string_view kStartupChanged = "zivo://startup-changed";
inline constexpr std::string_view kStateSync = "zivo://state-sync";
inline constexpr std::string_view kTaskbarConfig = "zivo://taskbar-config";
inline constexpr std::string_view kTaskbarDragOver = "zivo://taskbar-drag-over";
inline constexpr std::string_view kTaskbarHover = "zivo://taskbar-hover";
inline constexpr std::string_view kToggleAutohide = "zivo://toggle-autohide";
inline constexpr std::string_view kUpdateAvailable = "zivo://update-available";
inline constexpr std::string_view kUpdateProgress = "zivo://update-progress";
// kWinNotif is itself a prefix of kWinNotifList, so these two can only be told apart by comparing
// whole strings, not with a starts_with test.
inline constexpr std::string_view kWinNotif = "zivo://win-notif";
inline constexpr std::string_view kWinNotifList = "zivo://win-notif-list";

// A page may emit only names of this form: "zivo://" then lower-case letters, digits and hyphens.
bool is_valid_event_name(std::string_view name);

}  // namespace zivo::events
