/*
 * Hides and restores the system taskbar through a NativeTaskbar port. The first-seen app-bar state
 * and work area are kept under a mutex and mirrored in a JSON recovery file. hide and
 * take_work_area save a value before changing the system; show and restore_work_area take it out
 * and put it back. write_recovery rewrites the file after these changes and deletes it once
 * nothing is saved. recover_previous_run reads and deletes that file, then applies whatever it
 * holds.
 */
#include "app/taskbar/native_taskbar_control.h"

#include <fstream>
#include <sstream>

#include "core/common/json.h"
#include "core/common/strict_json.h"
#include "ports/files.h"

namespace zivo {
namespace {

// Reported at most once per control, on the first hide that finds no hideable taskbar.
constexpr std::string_view kNothingHidden =
    "native taskbar: hiding was asked for, but this desktop's panels belong to another program; nothing was hidden";

// A missing area becomes JSON null; otherwise [left, top, right, bottom], the same order area_from
// reads back.
Json area_json(const std::optional<ScreenArea>& area) {
  if (!area) return nullptr;
  return Json::array({area->left, area->top, area->right, area->bottom});
}

// Anything but an array of exactly four integers gives nothing, so a damaged entry is skipped
// rather than applied; for example [0,0,1920] and [0,0,1920,"x"] both return nullopt.
std::optional<ScreenArea> area_from(const Json& value) {
  if (!value.is_array() || value.size() != 4) return std::nullopt;
  for (const Json& n : value) {
    if (!n.is_number_integer()) return std::nullopt;
  }
  return ScreenArea{value[0].get<int>(), value[1].get<int>(), value[2].get<int>(), value[3].get<int>()};
}

// Keeps the first value the system gives: a second hide must not save the hidden state over the
// original. The system is asked only while nothing is saved, never under the lock; true when this
// call saved the value.
template <class T, class Read>
bool save_first(std::mutex& mutex, std::optional<T>& slot, Read read) {
  {
    std::lock_guard lock(mutex);
    if (slot) return false;
  }
  const std::optional<T> value = read();
  if (!value) return false;
  std::lock_guard lock(mutex);
  // Checked again under the lock: another thread may have saved while read() ran unlocked, and
  // that earlier value is the one kept.
  if (slot) return false;
  slot = *value;
  return true;
}

}  // namespace

NativeTaskbarControl::NativeTaskbarControl(NativeTaskbar* taskbar, std::filesystem::path recovery_file,
                                           std::function<void(const std::string&)> diag)
    : taskbar_(taskbar), recovery_file_(std::move(recovery_file)), diag_(std::move(diag)) {}

bool NativeTaskbarControl::hide_requested() const {
  std::lock_guard lock(mutex_);
  return hide_requested_;
}

void NativeTaskbarControl::hide() {
  bool report = false;
  {
    std::lock_guard lock(mutex_);
    hide_requested_ = true;
    // A missing or unhideable taskbar still records the request, so hide_requested reports it; the
    // flag lets the diagnostic go out only the first time.
    if (taskbar_ == nullptr || !taskbar_->can_hide()) {
      report = !reported_unsupported_;
      reported_unsupported_ = true;
    }
  }
  // Sent after the lock is released, so diag_ never runs under mutex_.
  if (report) diag_(std::string(kNothingHidden));
  if (taskbar_ == nullptr || !taskbar_->can_hide()) return;
  // The recovery file is written before auto-hide is set, so a crash right after still leaves the
  // original state on disk.
  if (save_first(mutex_, saved_app_bar_, [&] { return taskbar_->app_bar_state(); })) write_recovery();
  taskbar_->set_app_bar_auto_hide();
  taskbar_->hide_windows();
}

void NativeTaskbarControl::hide_again() {
  if (taskbar_ != nullptr && taskbar_->can_hide()) taskbar_->hide_windows();
}

void NativeTaskbarControl::show() {
  std::optional<std::uint32_t> saved;
  {
    std::lock_guard lock(mutex_);
    hide_requested_ = false;
    // Taken out before the taskbar check, so the slot is emptied even when nothing can be shown,
    // and the next hide saves afresh.
    saved = std::exchange(saved_app_bar_, std::nullopt);
  }
  if (taskbar_ == nullptr || !taskbar_->can_hide()) return;
  taskbar_->show_windows();
  if (saved) taskbar_->set_app_bar_state(*saved);
  // Runs after the saved app-bar value was cleared, so the file keeps only a saved work area, or
  // is deleted when there is none.
  write_recovery();
}

void NativeTaskbarControl::take_work_area() {
  if (taskbar_ == nullptr || !taskbar_->can_hide()) return;
  if (save_first(mutex_, saved_work_area_, [&] { return taskbar_->work_area(); })) write_recovery();
  const ScreenArea screen = taskbar_->screen();
  // The work area is sized to the whole screen: a screen of 0,0,1920,1080 gives width 1920 and
  // height 1080.
  taskbar_->set_work_area(full_work_area(screen.right - screen.left, screen.bottom - screen.top));
}

void NativeTaskbarControl::restore_work_area() {
  std::optional<ScreenArea> saved;
  {
    std::lock_guard lock(mutex_);
    saved = std::exchange(saved_work_area_, std::nullopt);
  }
  // Only null is checked here: a saved area is put back even if can_hide is now false.
  if (!saved || taskbar_ == nullptr) return;
  taskbar_->set_work_area(*saved);
  write_recovery();
}

void NativeTaskbarControl::restore_all() {
  show();
  restore_work_area();
}

void NativeTaskbarControl::write_recovery() {
  // file_mutex_ is held for the whole write and mutex_ only briefly inside it, so concurrent
  // writers cannot interleave their files.
  std::lock_guard file_lock(file_mutex_);
  std::optional<std::uint32_t> app_bar;
  std::optional<ScreenArea> area;
  {
    std::lock_guard lock(mutex_);
    app_bar = saved_app_bar_;
    area = saved_work_area_;
  }
  std::error_code ignored;
  if (!app_bar && !area) {
    std::filesystem::remove(recovery_file_, ignored);
    return;
  }
  // For example, with only the app-bar state saved, work_area is written as null.
  const Json record{{"app_bar_state", app_bar ? Json(*app_bar) : Json()}, {"work_area", area_json(area)}};
  // Best effort: without the file only a crash goes unrepaired.
  if (const Status written = write_file_replacing(recovery_file_, record.dump()); !written) {
    diag_("native taskbar: " + written.error());
  }
}

void NativeTaskbarControl::recover_previous_run() {
  std::ifstream in(recovery_file_, std::ios::binary);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::error_code ignored;
  // Removed before anything is applied, so a record that fails to apply is not tried again at the
  // next start.
  std::filesystem::remove(recovery_file_, ignored);
  if (taskbar_ == nullptr || !taskbar_->can_hide()) return;
  const auto parsed = parse_json_strict(text.str());
  // An unreadable record still means the last run saved something, so the taskbar windows are
  // shown anyway.
  if (!parsed || !parsed.value().is_object()) {
    diag_("native taskbar: unreadable " + std::string(kNativeTaskbarRecoveryFile) + "; the taskbar is shown anyway");
    taskbar_->show_windows();
    return;
  }
  const Json& record = parsed.value();
  taskbar_->show_windows();
  // Each field is applied only when well formed: a non-unsigned app_bar_state or a malformed
  // work_area is skipped on its own.
  if (const Json state = record.value("app_bar_state", Json()); state.is_number_unsigned()) {
    taskbar_->set_app_bar_state(state.get<std::uint32_t>());
  }
  if (const auto area = area_from(record.value("work_area", Json()))) taskbar_->set_work_area(*area);
  diag_("native taskbar: restored after a run that did not end cleanly");
}

}  // namespace zivo
