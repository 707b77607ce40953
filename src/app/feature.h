#pragma once
// What a feature (media, audio, clipboard, notifications, ...) gets from the app, and the few
// moments the app calls it at. A feature registers its commands and status-loop duties in its
// constructor, starts its own threads in setup() and stops them in shutdown(); App only composes.
#include <filesystem>

#include "app/app_state.h"
#include "app/command_router.h"
#include "app/diag_log.h"
#include "app/event_bus.h"
#include "app/memory_trimmer.h"
#include "app/state_store.h"
#include "app/status_loop/status_poll_loop.h"
#include "app/task_pool.h"
#include "core/common/json.h"
#include "ports/shell.h"

namespace zivo {

struct AppPaths {
  std::filesystem::path data_folder;
  std::filesystem::path state_file;
  std::filesystem::path media_folder;
  std::filesystem::path diag_log;
};

// Everything here outlives every feature.
struct AppContext {
  Shell& shell;
  EventBus& bus;
  AppState& state;
  StateStore& store;
  CommandRouter& router;
  TaskPool& pool;
  DiagLog& diag;
  MemoryTrimmer& trimmer;
  StatusPollLoop& status_loop;
  const AppPaths& paths;
};

class Feature {
 public:
  virtual ~Feature() = default;
  // Set-up step, on the event-loop thread, after the notch window exists.
  virtual void setup() {}
  // Before exit and before destruction: stop the feature's threads. Idempotent.
  virtual void shutdown() {}
  // Adds the feature's part to the test hosts' debug view.
  virtual void add_debug(Json& /*snapshot*/) const {}
};

}  // namespace zivo
