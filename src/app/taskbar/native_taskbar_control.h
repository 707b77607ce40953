#pragma once
// Hiding the system taskbar and giving its space to applications, and putting both back exactly.
// The first hide remembers the app-bar state and the work area; later hides keep that first value,
// so the user's own settings always come back. What was remembered is also written to a small file
// in the data folder: a run that ended without restoring (a crash, a kill) is repaired at the next
// start, before anything is hidden again.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/taskbar/taskbar_window.h"
#include "ports/native_taskbar.h"

namespace zivo {

inline constexpr std::string_view kNativeTaskbarRecoveryFile = "native_taskbar.json";

class NativeTaskbarControl {
 public:
  // `taskbar` may be null: requests are recorded and reported once as having hidden nothing.
  NativeTaskbarControl(NativeTaskbar* taskbar, std::filesystem::path recovery_file,
                       std::function<void(const std::string&)> diag);

  // Any thread; each call may block on the shell for its time-out.
  void hide();
  void show();
  void take_work_area();
  void restore_work_area();
  // The guard: hides the taskbar windows again (after the shell restarted, say); nothing else.
  void hide_again();
  // show() then restore_work_area().
  void restore_all();
  // A previous run's remembered values, put back; call before the first hide.
  void recover_previous_run();

  bool hide_requested() const;

 private:
  void write_recovery();

  NativeTaskbar* taskbar_;
  std::filesystem::path recovery_file_;
  std::function<void(const std::string&)> diag_;
  mutable std::mutex mutex_;  // the two remembered values and the flags; never held across a call
  std::optional<std::uint32_t> saved_app_bar_;
  std::optional<ScreenArea> saved_work_area_;
  bool hide_requested_ = false;
  bool reported_unsupported_ = false;
  std::mutex file_mutex_;  // one recovery write at a time
};

}  // namespace zivo
