#pragma once
// The notification-area icon and its menu. The host builds it from the app's item list (ids and
// texts, in order) and reports each selection on the event-loop thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"

namespace zivo {

struct TrayItem {
  std::string id;
  std::string text;
};

class Tray {
 public:
  virtual ~Tray() = default;
  virtual Status show(const std::string& tooltip, const std::vector<TrayItem>& items,
                      std::function<void(std::string_view id)> on_select) = 0;
};

}  // namespace zivo
