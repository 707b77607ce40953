// The audio records, the audio duty's rules and the five audio commands over a stand-in device.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <mutex>
#include <random>

#include "app/app.h"
#include "app/audio/audio_duty.h"
#include "app_platform_fakes.h"
#include "core/audio/audio_duty.h"
#include "core/audio/audio_state.h"
#include "../support/file_text.h"

namespace zivo {
namespace {

// Keys come out in a fixed order, and a float such as 0.3f prints as 0.3, not as its longer double
// expansion.
TEST(AudioRecords, KeepTheirKeyOrderAndShowFloatsAsWritten) {
  EXPECT_EQ(audio_state_to_json(AudioState{}).dump(),
            R"({"master_volume":0.5,"master_muted":false,"output_peak":0.0,"mic_muted":false,"mic_in_use":false})");
  EXPECT_EQ(audio_state_to_json({0.3f, true, 0.07f, true, true}).dump(),
            R"({"master_volume":0.3,"master_muted":true,"output_peak":0.07,"mic_muted":true,"mic_in_use":true})");
  EXPECT_EQ(output_devices_to_json({{"alsa_output.pci", "Speakers", true}, {"b", "Audio Output", false}}).dump(),
            R"([{"id":"alsa_output.pci","name":"Speakers","is_default":true},)"
            R"({"id":"b","name":"Audio Output","is_default":false}])");
}

// volume_to_set clamps to the range 0 to 1, so 1.7 and 1e308 give 1 and -0.2 gives 0.
TEST(AudioRecords, LevelsAreClampedAndUnreadableLevelsKeepTheirDefault) {
  struct Case {
    double in;
    float out;
  };
  for (const Case c : {Case{1.7, 1.0f}, {-0.2, 0.0f}, {0.35, 0.35f}, {1.0, 1.0f}, {0.0, 0.0f}, {1e308, 1.0f}}) {
    EXPECT_EQ(volume_to_set(c.in), c.out) << c.in;
  }
  // A NaN level falls back to the given default, 0.5 for volume, while an out-of-range level is
  // clamped.
  EXPECT_EQ(unit_level(std::nan(""), kUnreadableVolume), 0.5f);
  EXPECT_EQ(unit_level(1.5, kUnreadableVolume), 1.0f);  // PulseAudio allows 150 %
}

// Names are trimmed of surrounding whitespace, and a name left empty becomes "Audio Output".
TEST(AudioRecords, ABlankDeviceNameReadsAsAudioOutput) {
  for (const char* blank : {"", "   ", "\t\n"}) EXPECT_EQ(output_name_or_default(blank), "Audio Output");
  EXPECT_EQ(output_name_or_default("  Zivo_Speakers "), "Zivo_Speakers");
}

// Codes are zero-padded to eight hex digits, so 5 prints as 0x00000005.
TEST(AudioRecords, FailureTextsCarryTheCodeAsEightHexDigits) {
  EXPECT_EQ(switch_failed_text(0x80070490u), "Failed to switch audio device (0x80070490)");
  EXPECT_EQ(switch_failed_text(5), "Failed to switch audio device (0x00000005)");
  EXPECT_EQ(platform_error_text("Element not found.", 0x80070490u), "Element not found. (0x80070490)");
}

// --- the audio duty -------------------------------------------------------------------------------

StatusLoopView view_of(bool notch_asleep, bool taskbar_enabled, bool playing, std::uint64_t total_ms, int tick_ms) {
  StatusLoopFlags flags;
  flags.notch_asleep = notch_asleep;
  flags.taskbar_enabled = taskbar_enabled;
  flags.media_playing = playing;
  StatusLoopView view;
  view.flags = flags;
  view.taskbar_showing = taskbar_showing(flags);
  view.nothing_visible = nothing_visible(flags);
  view.tick_ms = tick_ms;
  view.total_ms = total_ms;
  return view;
}

// The cases sit around multiples of the period: 1200 is a multiple of 600 with a 180 ms tick, 1400
// is 200 past one, and 6300 is 300 past 6000 within its 350 ms tick.
TEST(AudioDutyRules, RunsEvery600MsWhilePlayingElseEvery3sAndNeverWhenNothingIsVisible) {
  EXPECT_TRUE(audio_duty_due(view_of(false, false, true, 1200, 180)));
  EXPECT_FALSE(audio_duty_due(view_of(false, false, true, 1400, 180)));
  EXPECT_TRUE(audio_duty_due(view_of(false, false, false, 6000, 1000)));
  EXPECT_FALSE(audio_duty_due(view_of(false, false, false, 5000, 1000)));
  // The notch asleep with the taskbar off means nothing is visible, so even 6000 is not due.
  EXPECT_FALSE(audio_duty_due(view_of(true, false, false, 6000, 1200)));
  EXPECT_TRUE(audio_duty_due(view_of(true, true, false, 6300, 350)));  // the taskbar still shows it
}

// While nothing plays, only changes in whole volume percent, mute, microphone mute or microphone
// use are sent; the peak alone never is.
TEST(AudioDutyRules, SendsOnlyWhatAUserWouldNoticeWhileNothingPlays) {
  const AudioState base{0.502f, false, 0.0f, false, false};
  const SentAudio sent = sent_audio_of(base);
  auto with = [&](auto change) {
    AudioState s = base;
    change(s);
    return s;
  };
  struct Case {
    const char* name;
    std::optional<SentAudio> last;
    AudioState now;
    bool playing;
    bool sends;
  };
  const Case cases[] = {
      {"nothing sent yet", std::nullopt, base, false, true},
      {"unchanged", sent, base, false, false},
      {"50.2 % to 50.4 % rounds to the same 50 %", sent, with([](AudioState& s) { s.master_volume = 0.504f; }), false, false},
      {"50.2 % to 50.6 % is 51 %", sent, with([](AudioState& s) { s.master_volume = 0.506f; }), false, true},
      {"the peak alone", sent, with([](AudioState& s) { s.output_peak = 0.9f; }), false, false},
      {"muted", sent, with([](AudioState& s) { s.master_muted = true; }), false, true},
      {"microphone muted", sent, with([](AudioState& s) { s.mic_muted = true; }), false, true},
      {"microphone taken", sent, with([](AudioState& s) { s.mic_in_use = true; }), false, true},
      {"every read while music plays", sent, base, true, true},
  };
  for (const auto& c : cases) EXPECT_EQ(audio_worth_sending(c.last, c.now, c.playing), c.sends) << c.name;
  // Percent rounds rather than truncates, so 0.995 gives 100, and NaN gives 0.
  EXPECT_EQ(volume_percent(0.995f), 100);
  EXPECT_EQ(volume_percent(std::nanf("")), 0);
}

// A device that records what is asked of it; reads answer `state` unless told to fail.
class StandInEndpoints : public AudioEndpoints {
 public:
  // Every member that touches the shared fields takes the mutex, so tests can inspect them while
  // the app works.
  AudioState read_state() override {
    std::lock_guard lock(mutex);
    ++reads;
    return state;
  }
  Status set_volume(float level) override {
    std::lock_guard lock(mutex);
    volumes.push_back(level);
    return ok_status();
  }
  Result<bool> mic_muted() override {
    std::lock_guard lock(mutex);
    if (!mic) return fail("no microphone");
    return state.mic_muted;
  }
  Status set_mic_muted(bool muted) override {
    std::lock_guard lock(mutex);
    // This text is passed through unchanged as the command's error.
    if (!mic) return fail("Element not found. (0x80070490)");
    state.mic_muted = muted;
    return ok_status();
  }
  // Only zivo_a is listed, while set_default_output accepts only zivo_b; the switching test uses
  // both paths.
  std::vector<AudioOutputDevice> output_devices() override { return {{"zivo_a", "Zivo_Speakers", true}}; }
  Status set_default_output(const std::string& id) override {
    std::lock_guard lock(mutex);
    if (id != "zivo_b") return fail(switch_failed_text(0x80070490u));
    default_output = id;
    return ok_status();
  }

  std::mutex mutex;
  AudioState state{0.4f, false, 0.2f, false, false};
  bool mic = true;
  int reads = 0;
  std::vector<float> volumes;
  std::string default_output = "zivo_a";
};

// Labels of the deliveries that carry an audio event, in delivery order.
std::vector<std::string> audio_labels(const test::RecordingShell& shell) {
  std::vector<std::string> labels;
  for (const auto& d : shell.deliveries()) {
    if (d.message.find("zivo://audio") != std::string::npos) labels.push_back(d.label);
  }
  return labels;
}

// The first run sends to both windows and the unchanged second sends nothing; once music plays,
// every read goes out again.
TEST(AudioDuty, SendsToTheAwakeNotchAndTheShowingTaskbarAndAgainAfterTheNotchWakes) {
  test::RecordingShell shell;
  EventBus bus(shell);
  StandInEndpoints endpoints;
  AudioDuty duty(endpoints, bus);

  duty.run(view_of(false, true, false, 3000, 350));
  EXPECT_EQ(audio_labels(shell), (std::vector<std::string>{"main", "taskbar"}));
  duty.run(view_of(false, true, false, 6000, 350));  // nothing changed
  EXPECT_EQ(audio_labels(shell).size(), 2u);
  duty.run(view_of(false, true, true, 6000, 180));  // music plays: every read
  EXPECT_EQ(audio_labels(shell).size(), 4u);

  // After on_notch_woke the next run sends the unchanged state again, but only to the taskbar,
  // since the notch sleeps in that view.
  duty.on_notch_woke();
  duty.run(view_of(true, true, false, 9000, 350));  // the notch sleeps: only the taskbar
  const auto labels = audio_labels(shell);
  ASSERT_EQ(labels.size(), 5u);
  EXPECT_EQ(labels.back(), "taskbar");
}

// --- the commands, through the application --------------------------------------------------------

// An application over the stand-in device, or over none.
class AudioApp {
 public:
  // A null endpoints pointer builds an app with no audio device.
  explicit AudioApp(AudioEndpoints* endpoints)
      : folder_(test::fresh_folder("zivo-audio-test-")),
        app_(shell, {.launcher = launcher_, .memory = memory_, .startup_entry = startup_entry_, .audio = endpoints},
             app_paths(folder_), default_state()) {}
  ~AudioApp() { std::filesystem::remove_all(folder_); }

  // Calls like a page does and waits for the answer, running the loop's tasks meanwhile.
  Result<Json> call(std::string_view cmd, const Json& args = Json()) {
    auto promise = std::make_shared<std::promise<Result<Json>>>();
    auto answer = promise->get_future();
    app_.on_call("main", cmd, args, std::nullopt, [promise](Result<Json> result) { promise->set_value(std::move(result)); });
    while (answer.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) shell.run_posted();
    return answer.get();
  }

  test::WindowShell shell;

 private:
  std::filesystem::path folder_;
  test::RecordingLauncher launcher_;
  test::CountingMemory memory_;
  test::MemoryStartupEntry startup_entry_;
  App app_;
};

TEST(AudioCommands, WithoutADeviceReadsAnswerTheirDefaultsAndChangesFailWithOneText) {
  AudioApp app(nullptr);
  auto state = app.call("get_audio_state");
  ASSERT_TRUE(state);
  EXPECT_EQ(state.value(), audio_state_to_json(AudioState{}));
  auto devices = app.call("get_audio_output_devices");
  ASSERT_TRUE(devices);
  EXPECT_EQ(devices.value(), Json::array());
  for (auto cmd : {"toggle_mic_mute", "set_audio_output_device", "set_volume"}) {
    // Both keys are given so that each command gets a valid argument and fails only for want of a
    // device.
    auto failed = app.call(cmd, Json{{"level", 0.5}, {"deviceId", "x"}});
    ASSERT_FALSE(failed) << cmd;
    EXPECT_EQ(failed.error(), "No audio devices on this system");
  }
}

TEST(AudioCommands, ReadAndChangeTheDevice) {
  StandInEndpoints device;
  AudioApp app(&device);
  auto state = app.call("get_audio_state");
  ASSERT_TRUE(state);
  EXPECT_EQ(state.value()["master_volume"], 0.4);
  auto devices = app.call("get_audio_output_devices");
  ASSERT_TRUE(devices);
  EXPECT_EQ(devices.value()[0]["name"], "Zivo_Speakers");

  // Levels reach the device clamped: 1.7 becomes 1 and -0.2 becomes 0.
  for (double level : {1.7, -0.2, 0.25}) ASSERT_TRUE(app.call("set_volume", Json{{"level", level}}));
  EXPECT_EQ(device.volumes, (std::vector<float>{1.0f, 0.0f, 0.25f}));
  // A string, null, missing or boolean level is refused with an error naming `level`, and nothing
  // reaches the device.
  for (const Json& bad : {Json{{"level", "loud"}}, Json{{"level", nullptr}}, Json::object(), Json{{"level", true}}}) {
    auto refused = app.call("set_volume", bad);
    ASSERT_FALSE(refused) << bad.dump();
    EXPECT_NE(refused.error().find("`level`"), std::string::npos) << refused.error();
  }
  EXPECT_EQ(device.volumes.size(), 3u);

  // The first toggle mutes the microphone and answers the new state; the second unmutes it.
  auto muted = app.call("toggle_mic_mute");
  ASSERT_TRUE(muted);
  EXPECT_EQ(muted.value(), true);
  EXPECT_EQ(app.call("toggle_mic_mute").value(), false);
}

TEST(AudioCommands, WithoutAMicrophoneTogglingFailsWithThePlatformText) {
  StandInEndpoints device;
  device.mic = false;
  AudioApp app(&device);
  auto toggled = app.call("toggle_mic_mute");
  ASSERT_FALSE(toggled);
  EXPECT_EQ(toggled.error(), "Element not found. (0x80070490)");
  // The failed toggle leaves the reported microphone state unmuted.
  EXPECT_EQ(app.call("get_audio_state").value()["mic_muted"], false);
}

TEST(AudioCommands, SwitchingTellsEveryWindowOnlyWhenItWorked) {
  StandInEndpoints device;
  AudioApp app(&device);
  // A failed switch answers the device's error and tells no window; a successful one is delivered
  // once to the label "*".
  auto unknown = app.call("set_audio_output_device", Json{{"deviceId", "no-such-device"}});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "Failed to switch audio device (0x80070490)");
  EXPECT_TRUE(audio_labels(app.shell).empty());

  ASSERT_TRUE(app.call("set_audio_output_device", Json{{"deviceId", "zivo_b"}}));
  EXPECT_EQ(device.default_output, "zivo_b");
  EXPECT_EQ(audio_labels(app.shell), (std::vector<std::string>{"*"}));
}

}  // namespace
}  // namespace zivo
