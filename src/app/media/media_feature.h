#pragma once
// Media sessions: the commands get_media_snapshot, control_media and set_preferred_media_source,
// the preferred source, and the status poll loop's media duty that sends "zivo://media" and keeps
// AppState's media_playing (a playing track keeps the notch awake).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/feature.h"
#include "core/media/media_duty.h"
#include "ports/media_sessions.h"

namespace zivo {

// Ticks since 1601-01-01 (core/media/media_timeline.h); tests pass a fixed clock.
using MediaClock = std::function<std::int64_t()>;
std::int64_t system_media_clock();

class MediaStatusDuty;

class MediaFeature : public Feature {
 public:
  // `sessions` null: this host has no media sessions; every snapshot is empty.
  MediaFeature(AppContext& context, MediaSessions* sessions, MediaClock clock = system_media_clock);
  ~MediaFeature() override;

  void add_debug(Json& snapshot) const override;

  std::optional<std::string> preferred_source() const { return preferred_.get(); }

 private:
  MediaSnapshot snapshot(bool with_thumbnail) const;

  AppContext& context_;
  MediaSessions* sessions_;
  MediaClock clock_;
  Guarded<std::optional<std::string>> preferred_;
  std::shared_ptr<MediaStatusDuty> duty_;
};

// The media duty of the status poll loop; its memory lives on the loop's thread.
class MediaStatusDuty : public StatusDuty {
 public:
  using Build = std::function<MediaSnapshot(bool with_thumbnail)>;
  MediaStatusDuty(AppState& state, EventBus& bus, Build build) : state_(state), bus_(bus), build_(std::move(build)) {}

  bool due(const StatusLoopView& view) const override;
  void run(const StatusLoopView& view) override;
  void on_notch_woke() override { memory_.last_emitted.reset(); }

  // For the debug view (any thread).
  bool emitted_once() const { return emitted_; }

 private:
  AppState& state_;
  EventBus& bus_;
  Build build_;
  MediaDutyMemory memory_;
  std::atomic<bool> emitted_{false};
};

}  // namespace zivo
