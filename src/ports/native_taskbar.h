#pragma once
// The system's own taskbar and the work area it reserves. The adapter only acts; what was there
// before and when to put it back is decided by the taskbar feature.
#include <cstdint>
#include <memory>
#include <optional>

#include "core/taskbar/taskbar_window.h"

namespace zivo {

class NativeTaskbar {
 public:
  virtual ~NativeTaskbar() = default;
  // Whether this platform can hide its taskbar at all; false on desktops whose panels belong to
  // another program.
  virtual bool can_hide() const = 0;
  // The shell taskbar's app-bar state (auto-hide, always on top), when it has one.
  virtual std::optional<std::uint32_t> app_bar_state() = 0;
  virtual void set_app_bar_state(std::uint32_t state) = 0;
  // Sets auto-hide on the taskbar's app-bar state.
  virtual void set_app_bar_auto_hide() = 0;
  // Hides or shows the primary and every secondary taskbar window.
  virtual void hide_windows() = 0;
  virtual void show_windows() = 0;
  virtual std::optional<ScreenArea> work_area() = 0;
  virtual void set_work_area(const ScreenArea& area) = 0;
  // The primary screen in physical pixels.
  virtual ScreenArea screen() = 0;
};

// The platform's native taskbar; nullptr when there is nothing to hide.
std::unique_ptr<NativeTaskbar> make_system_native_taskbar();

}  // namespace zivo
