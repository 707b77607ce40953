#pragma once
// The two peek pill windows (notch and taskbar) that mark where a sleeping window will wake. They
// live on their own thread; show and hide may be called from any thread and never block on it.
// Pixels and frames come from core/pill/peek_pill.h.
#include <memory>
#include <string>

#include "core/pill/peek_pill.h"

namespace zivo {

class PeekPillWindows {
 public:
  virtual ~PeekPillWindows() = default;
  virtual void show(PillKind kind, std::string accent, std::string position, double scale) = 0;
  virtual void hide(PillKind kind) = 0;
};

}  // namespace zivo
