#pragma once
// The order in which saves replace the state document. Commands run on several workers and the
// browser host's calls travel on several connections, so saves may arrive out of order; each page
// load's saves still apply in the order that page sent them: a save older than one already applied
// from the same page is stale, and its newer one already holds everything it carried.
#include <cstddef>
#include <optional>
#include <vector>

#include "core/bridge/bridge_protocol.h"
#include "core/common/json.h"

namespace zivo {

class SaveOrder {
 public:
  // Page loads remembered at once; a load that saved longer ago than this many others is forgotten
  // (a reloaded page is a new load, so the list would otherwise grow with every reload).
  static constexpr std::size_t kMaxPages = 16;

  // True when a save in this order may replace the document, and then records it as its page's
  // latest applied save. A save without an order always applies.
  bool admit(const std::optional<CallOrder>& order);

  // {page: last applied sequence, ...}: which saves the document now in memory includes.
  Json applied() const;

 private:
  std::vector<CallOrder> applied_;  // the page that saved least recently first
};

}  // namespace zivo
