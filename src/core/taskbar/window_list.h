#pragma once
// The order and the pushes of the window list. Windows keep the place they were first seen in, so
// the capsule does not shuffle as the stacking order changes; pushes go out on change only, and
// each executable's icon travels once.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/taskbar/running_window.h"

namespace zivo {

inline constexpr std::size_t kMaxListedWindows = 28;
inline constexpr int kWindowListPeriodMs = 1200;
inline constexpr int kNativeTaskbarGuardPeriodMs = 600;
// How long one listing or one window action waits for the display server's answers in all; a
// server that stops answering costs the listing what it had not read by then, never a hang.
inline constexpr int kWindowServerReplyBudgetMs = 500;
// A title change alone is pushed at most this often.
inline constexpr std::uint64_t kTitleOnlyPushGapMs = 4000;
// Above this many remembered paths the set starts over, so icons are sent again.
inline constexpr std::size_t kSentIconPathLimit = 128;
// A hung window's own icon is waited for this long per request (two requests at most).
inline constexpr int kWindowIconRequestTimeoutMs = 40;
// What close reports for a handle that names no window.
inline constexpr std::string_view kInvalidWindowHandleText = "Invalid window handle";

// Window handles in the order first seen. Not thread-safe: the caller holds one lock around
// arrange().
class WindowOrder {
 public:
  // Forgets handles that are gone, appends new ones in the order given, sorts `windows` by first
  // sight and keeps the first kMaxListedWindows.
  void arrange(std::vector<RunningWindowInfo>& windows);

 private:
  std::vector<std::int64_t> order_;
};

// Decides whether an enumeration is pushed to the taskbar page and strips icons already sent.
class WindowListPush {
 public:
  // The list to send now, or nothing. `now_ms` is the loop's running time.
  std::optional<std::vector<RunningWindowInfo>> next(std::vector<RunningWindowInfo> windows, std::uint64_t now_ms);
  // The taskbar was turned off: everything is sent again next time.
  void reset();

 private:
  struct State {
    std::int64_t hwnd;
    bool is_foreground;
    bool is_minimized;
    bool operator==(const State&) const = default;
  };
  struct Title {
    std::int64_t hwnd;
    std::string title;
    bool operator==(const Title&) const = default;
  };
  std::vector<State> last_states_;
  std::vector<Title> last_titles_;
  std::optional<std::uint64_t> last_sent_ms_;
  std::set<std::string> sent_icon_paths_;
};

}  // namespace zivo
