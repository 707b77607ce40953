#pragma once
// The diagnostic log's messages.
#include <string>

#include "core/state/state.h"

namespace zivo {

// "boot eye=<style> bg=<mode> pos=<position> tb_auto=<true|false>"
std::string boot_message(const ZivoPersistedState& state);
// "get_persisted_state eye=<style> bg=<mode>"
std::string get_persisted_state_message(const ZivoPersistedState& state);

}  // namespace zivo
