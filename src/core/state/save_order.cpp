/*
 * Decides whether an ordered save may apply by keeping each page load's last applied sequence,
 * least recent first, and dropping the oldest entry once the cap is reached.
 */
#include "core/state/save_order.h"

#include <algorithm>

namespace zivo {

bool SaveOrder::admit(const std::optional<CallOrder>& order) {
  if (!order) return true;
  const auto same_page = [&](const CallOrder& seen) { return seen.page == order->page; };
  auto found = std::find_if(applied_.begin(), applied_.end(), same_page);
  if (found != applied_.end()) {
    // An equal sequence counts as stale too, so a repeated save is refused.
    if (order->sequence <= found->sequence) return false;
    applied_.erase(found);
  } else if (applied_.size() >= kMaxPages) {
    applied_.erase(applied_.begin());
  }
  applied_.push_back(*order);
  return true;
}

Json SaveOrder::applied() const {
  Json pages = Json::object();
  for (const auto& page : applied_) pages[page.page] = page.sequence;
  return pages;
}

}  // namespace zivo
