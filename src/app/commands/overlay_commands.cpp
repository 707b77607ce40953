#include "app/app.h"
#include "core/events/event_names.h"
#include "core/overlay/hit_box.h"
#include "core/shell/windows.h"

namespace zivo {

// The overlay watcher reads the stored values on its next tick.
void App::add_overlay_commands() {
  const auto store_hit_box = [](Guarded<HitBox>& target) {
    return answer_with([&target](const CommandCall& call) -> Result<Json> {
      auto box = read_hit_box(call.params["hit_box"]);
      if (!box) return fail(box.error());
      target.set(box.value());
      return Json();
    });
  };
  router_.add("update_hit_box", store_hit_box(app_state_.notch_hit_box));
  router_.add("update_taskbar_hit_box", store_hit_box(app_state_.taskbar_hit_box));

  router_.add("set_notch_position", answer_with([this](const CommandCall& call) -> Result<Json> {
                place_notch(call.params["align"].get<std::string>());
                return Json();
              }));

  // A text field in the page has the keyboard focus (or lost it): the window may take the focus
  // only meanwhile.
  router_.add("set_input_focus", answer_with([this](const CommandCall& call) -> Result<Json> {
                const bool focused = call.params["focused"].get<bool>();
                app_state_.notch_input_focus = focused;
                switch_focus(kNotchLabel, focused);
                return Json();
              }));
  router_.add("set_taskbar_input_focus", answer_with([this](const CommandCall& call) -> Result<Json> {
                const bool focused = call.params["focused"].get<bool>();
                app_state_.taskbar_input_focus = focused;
                switch_focus(kTaskbarLabel, focused);
                return Json();
              }));

  router_.add("set_pinned_open", answer_with([this](const CommandCall& call) -> Result<Json> {
                app_state_.pinned_open = call.params["pinned"].get<bool>();
                return Json();
              }));

  // Memory only: a gaming session never outlives the process.
  router_.add("set_gaming_mode", answer_with([this](const CommandCall& call) -> Result<Json> {
                const bool enabled = call.params["enabled"].get<bool>();
                app_state_.gaming_mode = enabled;
                store_.edit([enabled](ZivoPersistedState& state) { state.taskbar.gaming_mode = enabled; });
                bus_.emit(events::kGamingMode, enabled);
                return Json();
              }));

  // Eco sleep is never saved: every start begins with it on.
  router_.add("get_eco_sleep", answer_with([this](const CommandCall&) -> Result<Json> {
                return Json(app_state_.eco_sleep.load());
              }));
  router_.add("set_eco_sleep", answer_with([this](const CommandCall& call) -> Result<Json> {
                app_state_.eco_sleep = call.params["enabled"].get<bool>();
                return Json(app_state_.eco_sleep.load());
              }));
}

}  // namespace zivo
