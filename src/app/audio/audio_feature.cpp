/*
 * Registers the five audio commands on the router and, when the host has endpoints, adds the audio
 * duty to the status poll loop. Each command captures the endpoints pointer held at construction.
 * When that pointer is null, the reads fall back to defaults and the changes fail with
 * kNoAudioDevices. Changing the output device also broadcasts the new audio state to every window.
 */
#include "app/audio/audio_feature.h"

#include <memory>

#include "app/audio/audio_duty.h"
#include "core/events/event_names.h"

namespace zivo {
namespace {

constexpr std::string_view kNoAudioDevices = "No audio devices on this system";

// Turns a void status into a command result: an empty Json on success, the status's error
// otherwise.
Result<Json> nothing_or(const Status& status) {
  if (!status) return fail(status.error());
  return Json();
}

}  // namespace

AudioFeature::AudioFeature(AppContext& context, AudioEndpoints* endpoints) : context_(context), endpoints_(endpoints) {
  add_commands();
  // The duty shares the endpoints with the commands; without endpoints no duty is added, so this
  // feature gives the loop no audio work.
  if (endpoints_ != nullptr) context_.status_loop.add_duty(std::make_shared<AudioDuty>(*endpoints_, context_.bus));
}

// All five are task commands: each platform call may block for up to its time-out.
void AudioFeature::add_commands() {
  CommandRouter& router = context_.router;
  AudioEndpoints* endpoints = endpoints_;

  router.add("get_audio_state", answer_with([endpoints](const CommandCall&) -> Result<Json> {
               return audio_state_to_json(endpoints != nullptr ? endpoints->read_state() : AudioState{});
             }));

  router.add("set_volume", answer_with([endpoints](const CommandCall& call) -> Result<Json> {
               if (endpoints == nullptr) return fail(std::string(kNoAudioDevices));
               return nothing_or(endpoints->set_volume(volume_to_set(call.params["level"].get<double>())));
             }));

  router.add("toggle_mic_mute", answer_with([endpoints](const CommandCall&) -> Result<Json> {
               if (endpoints == nullptr) return fail(std::string(kNoAudioDevices));
               // A mute that cannot be read counts as not muted; setting it then reports the real fault.
               auto muted = endpoints->mic_muted();
               // Example: a read of true gives false (unmute); a read of false or a failed read
               // gives true.
               const bool now_muted = !(muted && muted.value());
               const Status set = endpoints->set_mic_muted(now_muted);
               if (!set) return fail(set.error());
               return Json(now_muted);
             }));

  router.add("get_audio_output_devices", answer_with([endpoints](const CommandCall&) -> Result<Json> {
               if (endpoints == nullptr) return Json::array();
               return output_devices_to_json(endpoints->output_devices());
             }));

  router.add("set_audio_output_device", answer_with([this](const CommandCall& call) -> Result<Json> {
               if (endpoints_ == nullptr) return fail(std::string(kNoAudioDevices));
               const Status set = endpoints_->set_default_output(call.params["device_id"].get<std::string>());
               if (!set) return fail(set.error());
               // Broadcast to every window, not only notch and taskbar, so each page sees the new
               // default device at once.
               context_.bus.emit(events::kAudio, audio_state_to_json(endpoints_->read_state()));
               return Json();
             }));
}

}  // namespace zivo
