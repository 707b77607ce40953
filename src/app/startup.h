#pragma once
// The start-up steps that come before any shell exists: web-view browser arguments, the program
// data folder, diag.log, the state document and the boot line.
#include <filesystem>

#include "core/common/result.h"
#include "core/state/state.h"

namespace zivo {

struct Startup {
  std::filesystem::path data_folder;
  ZivoPersistedState state;
};

// Fails only when the browser-argument variable cannot be set.
Result<Startup> start_up();

// Computes the program data folder and creates it with its parents, ignoring failure.
std::filesystem::path ensure_program_data_folder();

}  // namespace zivo
