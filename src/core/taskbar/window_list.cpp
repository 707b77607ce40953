/*
 * Keeps the taskbar window list stable and quiet. WindowOrder reorders each enumeration by first
 * sight, and WindowListPush compares the result with the last sent list, pushing only on change.
 * WindowListPush also strips icons already sent for an executable path. That set of sent paths
 * lasts across pushes until reset() or until it outgrows its limit.
 */
#include "core/taskbar/window_list.h"

#include <algorithm>
#include <unordered_map>

#include "core/icons/icon_cache.h"

namespace zivo {

void WindowOrder::arrange(std::vector<RunningWindowInfo>& windows) {
  // After pruning and appending, order_ holds exactly the handles in windows, each once.
  std::erase_if(order_, [&](std::int64_t handle) {
    return std::none_of(windows.begin(), windows.end(), [&](const auto& w) { return w.hwnd == handle; });
  });
  for (const auto& window : windows) {
    if (std::find(order_.begin(), order_.end(), window.hwnd) == order_.end()) order_.push_back(window.hwnd);
  }
  std::unordered_map<std::int64_t, std::size_t> place;
  for (std::size_t i = 0; i < order_.size(); ++i) place.emplace(order_[i], i);
  std::stable_sort(windows.begin(), windows.end(),
                   [&](const auto& a, const auto& b) { return place[a.hwnd] < place[b.hwnd]; });
  // The cut comes after sorting, so the oldest windows stay and the newest are dropped.
  if (windows.size() > kMaxListedWindows) windows.resize(kMaxListedWindows);
}

std::optional<std::vector<RunningWindowInfo>> WindowListPush::next(std::vector<RunningWindowInfo> windows,
                                                                   std::uint64_t now_ms) {
  std::vector<State> states;
  std::vector<Title> titles;
  for (const auto& w : windows) {
    states.push_back({w.hwnd, w.is_foreground, w.is_minimized});
    titles.push_back({w.hwnd, w.title});
  }
  const bool states_changed = states != last_states_;
  bool send = false;
  if (titles == last_titles_) {
    send = states_changed;
  } else {
    // Example: after a push at 10000 ms, a title-only change waits until 14000 ms.
    send = states_changed || !last_sent_ms_ || now_ms - *last_sent_ms_ >= kTitleOnlyPushGapMs;
  }
  if (!send) return std::nullopt;

  if (sent_icon_paths_.size() > kSentIconPathLimit) sent_icon_paths_.clear();
  for (auto& w : windows) {
    const std::string key = icon_cache_key(w.exe_path);
    if (key.empty()) continue;
    if (sent_icon_paths_.contains(key)) {
      w.icon_data_url.reset();
    } else if (w.icon_data_url) {
      sent_icon_paths_.insert(key);
    }
  }
  last_states_ = std::move(states);
  last_titles_ = std::move(titles);
  last_sent_ms_ = now_ms;
  return windows;
}

void WindowListPush::reset() { *this = WindowListPush{}; }

}  // namespace zivo
