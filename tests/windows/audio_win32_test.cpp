// The Core Audio and WASAPI adapters under Wine, which reports no audio endpoint: every read answers
// its default, every change fails with the system's own text, and the spectrum thread keeps
// retrying without sending anything.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include "../support/recording_shell.h"
#include "app/app.h"
#include "app/spectrum/spectrum_watcher.h"
#include "core/state/state.h"
#include "platform/windows/com_apartment.h"
#include "ports/audio_endpoints.h"
#include "ports/loopback_capture.h"

namespace zivo {
namespace {

// Accepts text ending in " (0x", eight more characters and ")", 4 + 8 + 1 = 13 characters in all,
// with message text before them, as in (0x80070490).
bool ends_with_code(const std::string& text) {
  return text.size() > 13 && text.rfind(" (0x") == text.size() - 13 && text.back() == ')';
}

TEST(CoreAudio, SystemMessagesCarryTheirCode) {
  const std::string text = hresult_text(HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
  EXPECT_TRUE(ends_with_code(text)) << text;
  // The code built from the Win32 error shows as its full 32-bit hex value.
  EXPECT_NE(text.find("(0x80070490)"), std::string::npos) << text;
}

TEST(CoreAudio, WithoutAnEndpointReadsAnswerDefaultsAndChangesFailWithTheSystemText) {
  auto endpoints = make_system_audio_endpoints();
  // The remaining checks depend on the prefix having no output device; ASSERT stops the test
  // otherwise.
  ASSERT_TRUE(endpoints->output_devices().empty()) << "this Wine prefix has an audio endpoint";
  EXPECT_EQ(endpoints->read_state(), AudioState{});
  // Both setters run before the loop starts; each must fail with a message that carries a code.
  for (const Status& failed : {endpoints->set_volume(0.5f), endpoints->set_mic_muted(true)}) {
    ASSERT_FALSE(failed);
    EXPECT_TRUE(ends_with_code(failed.error())) << failed.error();
  }
  auto muted = endpoints->mic_muted();
  ASSERT_FALSE(muted);
  EXPECT_TRUE(ends_with_code(muted.error())) << muted.error();
  // Either the policy object is missing or it refuses an id that names no device.
  auto switched = endpoints->set_default_output("{0.0.0.00000000}.{no-such-device}");
  ASSERT_FALSE(switched);
  EXPECT_TRUE(ends_with_code(switched.error()) || switched.error() == kPolicyInterfaceUnavailable) << switched.error();
}

TEST(CoreAudio, EveryThreadJoinsTheApartmentOnItsOwn) {
  auto endpoints = make_system_audio_endpoints();
  std::vector<std::future<AudioState>> reads;
  // Each read runs on its own async thread; the results are taken before endpoints goes out of
  // scope, which the by-reference capture needs.
  for (int i = 0; i < 4; ++i) reads.push_back(std::async(std::launch::async, [&] { return endpoints->read_state(); }));
  for (auto& read : reads) EXPECT_EQ(read.get(), AudioState{});
}

TEST(CoreAudio, TheAudioCommandsAnswerTheirDefaultsNotErrors) {
  test::RecordingShell shell;
  // Stubs for the other ports: opening succeeds, trimming reports 1, startup is off and
  // set_enabled echoes its argument.
  struct NoLauncher : Launcher {
    Status shell_open(const std::string&) override { return ok_status(); }
  } launcher;
  struct NoMemory : ProcessMemory {
    std::uint32_t trim_process_tree() override { return 1; }
  } memory;
  struct NoStartupEntry : StartupEntry {
    bool is_enabled() override { return false; }
    Result<bool> set_enabled(bool on) override { return on; }
  } startup_entry;
  auto endpoints = make_system_audio_endpoints();
  const auto folder = std::filesystem::temp_directory_path() / "zivo-audio-win32-test";
  std::filesystem::create_directories(folder);
  {
    // The App lives in this block, so it is destroyed before its folder is removed.
    App app(shell, {.launcher = launcher, .memory = memory, .startup_entry = startup_entry, .audio = endpoints.get()},
            app_paths(folder), default_state());
    auto call = [&](std::string_view cmd) {
      std::promise<Result<Json>> answer;
      auto got = answer.get_future();
      app.on_call("main", cmd, Json(), std::nullopt, [&answer](Result<Json> result) { answer.set_value(std::move(result)); });
      while (got.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) shell.run_posted();
      return got.get();
    };
    auto state = call("get_audio_state");
    ASSERT_TRUE(state);
    EXPECT_EQ(state.value(), audio_state_to_json(AudioState{}));
    auto devices = call("get_audio_output_devices");
    ASSERT_TRUE(devices);
    // No endpoint gives an empty device list, not an error.
    EXPECT_EQ(devices.value(), Json::array());
  }
  std::filesystem::remove_all(folder);
}

TEST(WasapiLoopback, WithoutAnEndpointOpeningFailsAndTheThreadRetriesQuietly) {
  auto capture = make_system_loopback_capture();
  auto opened = capture->open();
  ASSERT_FALSE(opened);
  EXPECT_TRUE(ends_with_code(opened.error())) << opened.error();
  EXPECT_FALSE(capture->drain([](const CapturePacket&) {}));
  capture->close();

  test::RecordingShell shell;
  EventBus bus(shell);
  AppState app_state(default_state());
  std::vector<std::string> lines;
  SpectrumWatcher watcher(app_state, bus, *capture, SpectrumClock::now, [&](const std::string& l) { lines.push_back(l); });
  // Each failed tick asks to be called again after kSpectrumRetryMs; two failures log only one
  // line and deliver nothing to the shell.
  EXPECT_EQ(watcher.tick(), kSpectrumRetryMs);
  EXPECT_EQ(watcher.tick(), kSpectrumRetryMs);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_TRUE(shell.deliveries().empty());
}

}  // namespace
}  // namespace zivo
