/*
 * Copies the persisted theme and taskbar settings into the live AppState, and reads every live
 * field into one JSON object for debugging. The constructor and any later mirror call share the
 * same copying. Fields with no persisted source, such as hit boxes, pixel positions and the focus
 * and sleep flags, are left as mirror finds them.
 */
#include "app/app_state.h"

namespace zivo {

AppState::AppState(const ZivoPersistedState& state) { mirror(state); }

void AppState::mirror(const ZivoPersistedState& state) {
  accent_color.set(state.theme.accent_color);
  notch_position.set(state.theme.notch_position);
  taskbar_position.set(state.taskbar.position);
  notch_auto_hide_maximized = state.theme.auto_hide_maximized;
  taskbar_auto_hide_maximized = state.taskbar.auto_hide_maximized;
  // This is true only for the custom_idle style with a file set; that style without a file gives
  // false.
  custom_idle_media = state.theme.eye_style == "custom_idle" && state.theme.custom_idle_file.has_value();
  capture_windows_notifs = state.theme.capture_windows_notifs;
  suppress_windows_toast_popup = state.theme.suppress_windows_toast_popup;
}

Json AppState::snapshot() const {
  // Each field is read on its own, so while other threads are writing, the values need not all
  // come from one moment.
  return Json{
      {"accent_color", accent_color.get()},
      {"notch_position", notch_position.get()},
      {"taskbar_position", taskbar_position.get()},
      {"notch_hit_box", hit_box_to_json(notch_hit_box.get())},
      {"taskbar_hit_box", hit_box_to_json(taskbar_hit_box.get())},
      {"notch_left", notch_left.load()},
      {"scale_milli", scale_milli.load()},
      {"taskbar_left", taskbar_left.load()},
      {"taskbar_top", taskbar_top.load()},
      {"taskbar_canvas_height", taskbar_canvas_height.load()},
      {"notch_input_focus", notch_input_focus.load()},
      {"pinned_open", pinned_open.load()},
      {"taskbar_input_focus", taskbar_input_focus.load()},
      {"taskbar_enabled", taskbar_enabled.load()},
      {"gaming_mode", gaming_mode.load()},
      {"notch_auto_hide_maximized", notch_auto_hide_maximized.load()},
      {"taskbar_auto_hide_maximized", taskbar_auto_hide_maximized.load()},
      {"eco_sleep", eco_sleep.load()},
      {"media_playing", media_playing.load()},
      {"custom_idle_media", custom_idle_media.load()},
      {"notch_asleep", notch_asleep.load()},
      {"taskbar_asleep", taskbar_asleep.load()},
      {"lyrics_window_open", lyrics_window_open.load()},
      {"capture_windows_notifs", capture_windows_notifs.load()},
      {"suppress_windows_toast_popup", suppress_windows_toast_popup.load()},
  };
}

}  // namespace zivo
