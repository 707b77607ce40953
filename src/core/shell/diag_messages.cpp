/*
 * Formats the two diagnostic messages as space-separated key=value pairs from the persisted theme,
 * with the taskbar start flag added at boot.
 */
#include "core/shell/diag_messages.h"

namespace zivo {

std::string boot_message(const ZivoPersistedState& state) {
  return "boot eye=" + state.theme.eye_style + " bg=" + state.theme.bg_mode + " pos=" +
         state.theme.notch_position + " tb_auto=" + (state.taskbar.start_with_zivo_taskbar ? "true" : "false");
}

std::string get_persisted_state_message(const ZivoPersistedState& state) {
  return "get_persisted_state eye=" + state.theme.eye_style + " bg=" + state.theme.bg_mode;
}

}  // namespace zivo
