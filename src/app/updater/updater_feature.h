#pragma once
// check_for_updates, install_update and the start-up check. A download streams into the "updates"
// folder through a running SHA-256 and is installed only when that digest matches the feed's.
#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "app/delayed_task.h"
#include "app/feature.h"
#include "core/updater/updater.h"
#include "ports/http_client.h"
#include "ports/self_update.h"

namespace zivo {

class UpdaterFeature : public Feature {
 public:
  // `http` or `self_update` null: the commands answer with a text. `quit` ends the program (any
  // thread) once an update has been handed over.
  UpdaterFeature(AppContext& ctx, HttpClient* http, SelfUpdate* self_update, std::string version,
                 std::function<void()> quit);
  ~UpdaterFeature() override { shutdown(); }

  void setup() override;
  void shutdown() override;

  Result<UpdateCheckResult> check(std::string_view feed_url);
  // Returns only on failure in normal use: success hands over to the new program and quits.
  Status install(std::string_view download_url, const std::optional<std::string>& sha256);

 private:
  WebRequest request(std::string url, std::chrono::milliseconds timeout, std::uint64_t limit) const;
  void emit_progress(std::string_view stage, int percent);

  AppContext& ctx_;
  HttpClient* http_;
  SelfUpdate* self_update_;
  std::string version_;
  std::function<void()> quit_;
  std::atomic<bool> stopping_{false};
  DelayedTask startup_check_;
};

}  // namespace zivo
