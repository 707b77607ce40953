/*
 * Wires the media commands to the platform sessions and runs the status loop's media duty. The
 * commands and the duty build snapshots through build_media_snapshot, using the guarded preferred
 * source and clock_. set_preferred_media_source stores the choice and broadcasts a fresh snapshot,
 * so every page sees the switch at once. MediaStatusDuty sets its period from whether media is
 * playing and lets media_duty_step decide what to send. It builds the thumbnail only when that
 * step asks for it and copies media_playing into AppState.
 */
#include "app/media/media_feature.h"

#include "app/media/media_snapshots.h"
#include "core/events/event_names.h"
#include "core/media/session_choice.h"
#include "core/shell/windows.h"

namespace zivo {

std::int64_t system_media_clock() { return ticks_since_1601(std::chrono::system_clock::now()); }

MediaFeature::MediaFeature(AppContext& context, MediaSessions* sessions, MediaClock clock)
    : context_(context), sessions_(sessions), clock_(std::move(clock)) {
  // Task commands: each runs on a blocking worker and waits for the platform there.
  context_.router.add("get_media_snapshot", answer_with([this](const CommandCall&) -> Result<Json> {
                        return to_json(snapshot(true));
                      }));

  context_.router.add("control_media", answer_with([this](const CommandCall& call) -> Result<Json> {
                        const Json& seek = call.params["seek_secs"];
                        // A seek_secs that is absent or not a number becomes no seek instead of
                        // failing the command.
                        const std::optional<double> seek_secs =
                            seek.is_number() ? std::optional<double>(seek.get<double>()) : std::nullopt;
                        const Status sent = send_media_request(sessions_, preferred_.get(),
                                                               call.params["action"].get<std::string>(), seek_secs);
                        if (!sent) return fail(sent.error());
                        return Json();
                      }));

  context_.router.add("set_preferred_media_source", answer_with([this](const CommandCall& call) -> Result<Json> {
                        const Json& requested = call.params["source_app"];
                        // A source_app that is not a string, such as null or a missing key, passes
                        // nullopt to preferred_source_from.
                        preferred_.set(preferred_source_from(
                            requested.is_string() ? std::optional<std::string>(requested.get<std::string>()) : std::nullopt));
                        // this-> is required: the local Json named snapshot is already in scope in
                        // its own initializer and hides the member function.
                        Json snapshot = to_json(this->snapshot(true));
                        context_.bus.emit(events::kMedia, snapshot);
                        return snapshot;
                      }));

  // The build callback captures this, so the duty reaches sessions_, preferred_ and clock_ through
  // the feature from the loop's thread.
  duty_ = std::make_shared<MediaStatusDuty>(context_.state, context_.bus,
                                            [this](bool with_thumbnail) { return snapshot(with_thumbnail); });
  context_.status_loop.add_duty(duty_);
}

MediaFeature::~MediaFeature() = default;

MediaSnapshot MediaFeature::snapshot(bool with_thumbnail) const {
  return build_media_snapshot(sessions_, preferred_.get(), clock_(), with_thumbnail);
}

void MediaFeature::add_debug(Json& snapshot) const {
  Json media = Json::object();
  media["sessions"] = sessions_ != nullptr;
  // duty_ is always created in the constructor, so it is never null here.
  media["emitted"] = duty_->emitted_once();
  media["preferred_source"] = preferred_.get() ? Json(*preferred_.get()) : Json();
  snapshot["media"] = std::move(media);
}

bool MediaStatusDuty::due(const StatusLoopView& view) const {
  // The period depends on the duty's remembered playing state and the loop's flags.
  return duty_due(view, media_duty_period_ms(memory_.media_playing, view.flags));
}

void MediaStatusDuty::run(const StatusLoopView& view) {
  // The snapshot without a thumbnail is built on every run; the thumbnail build is passed as a
  // lambda, so media_duty_step calls it only when it needs one.
  const MediaDutyResult result = media_duty_step(memory_, view.flags, build_(false), [this] { return build_(true); });
  // media_playing is updated even when nothing is sent, so AppState follows playback on every run.
  state_.media_playing = result.media_playing;
  if (!result.sends()) return;
  const Json payload = to_json(result.snapshot);
  // The same payload goes to the notch window and the lyrics window, each only when the step marks
  // it.
  if (result.to_main) bus_.emit_to(kNotchLabel, events::kMedia, payload);
  if (result.to_lyrics) bus_.emit_to(kLyricsLabel, events::kMedia, payload);
  emitted_ = true;
}

}  // namespace zivo
