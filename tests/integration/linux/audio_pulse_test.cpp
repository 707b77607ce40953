// The PulseAudio adapters against the shared sound server of scripts/test-peers.sh (null sinks
// "zivo_a" and "zivo_b", null source "zivo_mic"), with pactl to check and mpv and parecord as the
// other programs. The tests that change the server's defaults or volumes take one lock file, so two
// of them never overlap, and put back what they changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/child_process.h"
#include "../../support/recording_shell.h"
#include "../../support/test_peers.h"
#include "app/spectrum/spectrum_watcher.h"
#include "core/state/state.h"
#include "platform/linux/loopback_pulse.h"
#include "ports/audio_endpoints.h"
#include "../../support/file_text.h"

namespace zivo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ChildProcess;
using test::wait_until;

using test::read_file;

class PulseServer : public ::testing::Test {
 protected:
  // Every precondition is asserted before the lock is taken. So when a program is missing or
  // mkdtemp fails, lock_fd_ stays -1, and TearDown restores no server settings and touches no
  // lock.
  void SetUp() override {
    ZIVO_REQUIRE_TEST_PEERS();
    for (const char* program : {"pactl", "parecord", "mpv", "sox"}) {
      ASSERT_TRUE(test::program_on_path(program)) << program << " missing (scripts/bootstrap.sh installs it)";
    }
    // mkdtemp writes the created directory's name back into pattern in place, so pattern is the
    // path from here on.
    char pattern[] = "/tmp/zivo-audio-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // One test at a time changes the shared server's defaults.
    const std::string lock = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/zivo-audio-tests.lock";
    // The lock file sits in the per-user runtime directory, so every test process of this user
    // sees the same one. Closing lock_fd_ in TearDown releases it.
    lock_fd_ = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lock_fd_, 0);
    // LOCK_EX blocks until no other process holds the lock, so a second run waits here instead of
    // failing.
    ASSERT_EQ(flock(lock_fd_, LOCK_EX), 0);
    // These reset the server's state, whatever an earlier test left behind, so each test starts
    // with zivo_a as default at full, unmuted volume and an unmuted zivo_mic.
    pactl({"set-default-sink", "zivo_a"});
    pactl({"set-default-source", "zivo_mic"});
    pactl({"set-sink-volume", "zivo_a", "100%"});
    pactl({"set-sink-mute", "zivo_a", "0"});
    pactl({"set-source-mute", "zivo_mic", "0"});
  }

  void TearDown() override {
    // The players go first, so no mpv stream is still on a private sink when its module is
    // unloaded below.
    players_.clear();
    for (const auto& module : modules_) pactl({"unload-module", module});
    if (lock_fd_ >= 0) {
      // Only the sink and the mute states are put back here. A test that changes the default
      // source restores it itself, right after each call.
      pactl({"set-default-sink", "zivo_a"});
      pactl({"set-sink-volume", "zivo_a", "100%"});
      pactl({"set-sink-mute", "zivo_a", "0"});
      pactl({"set-source-mute", "zivo_mic", "0"});
      close(lock_fd_);
    }
    // dir_ is empty only when mkdtemp failed, and then there is nothing to remove.
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Runs pactl and returns what it printed.
  std::string pactl(std::vector<std::string> args) {
    // After the insert, args[1] is pactl's subcommand, which the failure message below names.
    args.insert(args.begin(), "pactl");
    // Every call overwrites the same file and reads it only after pactl has exited, so calls must
    // not overlap.
    const fs::path out = dir_ / "pactl.out";
    ChildProcess run(args, {}, out);
    // EXPECT rather than ASSERT keeps the test going. On failure the caller still gets whatever
    // pactl printed, possibly nothing.
    EXPECT_EQ(run.wait_exit(10s), 0) << args[1];
    return read_file(out);
  }

  // A private null sink nobody else plays into; unloaded after the test.
  std::string private_sink() {
    // The PID keeps the name apart from sinks made by test processes that run at the same time.
    const std::string name = "zivo_private_" + std::to_string(getpid());
    // load-module prints the new module's index followed by a newline. The newline is stripped
    // below so the index can be passed straight to unload-module in TearDown.
    std::string module = pactl({"load-module", "module-null-sink", "sink_name=" + name,
                                "rate=48000", "format=float32le", "channels=2"});
    module.erase(std::remove(module.begin(), module.end(), '\n'), module.end());
    modules_.push_back(module);
    return name;
  }

  // A looping sine played by mpv on `sink` (the default sink when empty).
  void play_tone(int hz, const std::string& sink = "") {
    // The WAV is made once per frequency and per test directory. Later calls with the same hz
    // reuse it.
    const fs::path file = dir_ / ("tone" + std::to_string(hz) + ".wav");
    if (!fs::exists(file)) {
      // A 5-second, 48 kHz stereo sine at half amplitude. mpv loops it without end, so the tone
      // lasts until the player is destroyed.
      ChildProcess make({"sox", "-n", "-r", "48000", "-c", "2", file.string(), "synth", "5", "sine",
                         std::to_string(hz), "vol", "0.5"});
      ASSERT_EQ(make.wait_exit(20s), 0);
    }
    std::vector<std::string> args{"mpv", "--no-config", "--no-video", "--no-terminal", "--ao=pulse", "--loop-file=inf"};
    // The pulse/<sink> device name pins the stream to that sink. Without it, mpv follows the
    // server's default.
    if (!sink.empty()) args.push_back("--audio-device=pulse/" + sink);
    args.push_back(file.string());
    players_.push_back(std::make_unique<ChildProcess>(args));
    ASSERT_TRUE(players_.back()->started());
  }

  // The sink a program's stream plays on, by the program's PID; empty while it has none.
  std::string sink_of(pid_t pid) {
    const std::string inputs = pactl({"list", "sink-inputs"});
    const std::string sinks = pactl({"list", "short", "sinks"});
    const std::string marker = "application.process.id = \"" + std::to_string(pid) + "\"";
    // Only the first stream carrying this PID is considered.
    const auto at = inputs.find(marker);
    if (at == std::string::npos) return "";
    // In a sink-input block the "Sink: " line comes before the properties, so searching backwards
    // from the PID marker lands on that same block's sink. For example, "Sink: 3" yields index
    // "3", which matches the short-list line "3 zivo_b ..." and gives "zivo_b".
    const auto sink_line = inputs.rfind("Sink: ", at);
    if (sink_line == std::string::npos) return "";
    // The 6 skips the text "Sink: ", leaving the digits up to the end of the line.
    const std::string index = inputs.substr(sink_line + 6, inputs.find('\n', sink_line) - sink_line - 6);
    std::istringstream lines(sinks);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      std::string number, name;
      // In the short sink list the first column is the index and the second is the name.
      fields >> number >> name;
      if (number == index) return name;
    }
    return "";
  }

  fs::path dir_;
  // -1 means no lock is held. TearDown checks it before restoring anything.
  int lock_fd_ = -1;
  // Indices of modules loaded by private_sink, unloaded in TearDown.
  std::vector<std::string> modules_;
  // mpv processes started by play_tone. Clearing the vector is how the tests stop the tones.
  std::vector<std::unique_ptr<ChildProcess>> players_;
};

TEST_F(PulseServer, VolumeMuteAndMicrophoneMuteRoundTrip) {
  auto endpoints = make_system_audio_endpoints();
  AudioState state = endpoints->read_state();
  EXPECT_FLOAT_EQ(state.master_volume, 1.0f);
  EXPECT_FALSE(state.master_muted);
  EXPECT_FALSE(state.mic_muted);

  ASSERT_TRUE(endpoints->set_volume(0.35f));
  // A set_volume of 0.35 must show up in pactl's percentage as "35%".
  EXPECT_NE(pactl({"get-sink-volume", "zivo_a"}).find("35%"), std::string::npos);
  EXPECT_NEAR(endpoints->read_state().master_volume, 0.35f, 0.001f);
  // The change is made outside the adapter, so this checks that read_state reads the server's
  // current value.
  pactl({"set-sink-volume", "zivo_a", "62%"});
  EXPECT_NEAR(endpoints->read_state().master_volume, 0.62f, 0.001f);

  pactl({"set-sink-mute", "zivo_a", "1"});
  EXPECT_TRUE(endpoints->read_state().master_muted);

  ASSERT_TRUE(endpoints->set_mic_muted(true));
  EXPECT_NE(pactl({"get-source-mute", "zivo_mic"}).find("yes"), std::string::npos);
  EXPECT_TRUE(endpoints->read_state().mic_muted);
  // mic_muted() reports failure separately from the value, so both are checked.
  auto muted = endpoints->mic_muted();
  ASSERT_TRUE(muted);
  EXPECT_TRUE(muted.value());
  pactl({"set-source-mute", "zivo_mic", "0"});
  EXPECT_FALSE(endpoints->read_state().mic_muted);
}

TEST_F(PulseServer, AMonitorAsTheDefaultSourceIsNoMicrophone) {
  auto endpoints = make_system_audio_endpoints();
  // The default source is put back right after each call, before any assertion, so a failing check
  // can't leave a monitor as the default.
  pactl({"set-default-source", "zivo_a.monitor"});
  const AudioState state = endpoints->read_state();
  pactl({"set-default-source", "zivo_mic"});
  EXPECT_FALSE(state.mic_muted);
  EXPECT_FALSE(state.mic_in_use);
  pactl({"set-default-source", "zivo_a.monitor"});
  auto set = endpoints->set_mic_muted(true);
  pactl({"set-default-source", "zivo_mic"});
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error(), "No default capture device (0x00000005)");
}

TEST_F(PulseServer, OutputsAreListedInServerOrderWithTheirDescriptions) {
  auto endpoints = make_system_audio_endpoints();
  // The descriptions and the order come from the null sinks set up by the test-peers script.
  // zivo_a is the default because SetUp made it so.
  const std::vector<AudioOutputDevice> expected{{"zivo_a", "Zivo_Speakers", true}, {"zivo_b", "Zivo_Headphones", false}};
  EXPECT_EQ(endpoints->output_devices(), expected);
}

TEST_F(PulseServer, SwitchingMovesTheDefaultAndThePlayingStreams) {
  auto endpoints = make_system_audio_endpoints();
  play_tone(440);
  const pid_t player = players_.back()->pid();
  // The stream has to appear on zivo_a first. Otherwise a later move to zivo_b could not be told
  // apart from a stream that started there.
  ASSERT_TRUE(wait_until([&] { return sink_of(player) == "zivo_a"; }));

  ASSERT_TRUE(endpoints->set_default_output("zivo_b"));
  EXPECT_EQ(pactl({"get-default-sink"}), "zivo_b\n");
  EXPECT_TRUE(wait_until([&] { return sink_of(player) == "zivo_b"; }));
  const auto devices = endpoints->output_devices();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_FALSE(devices[0].is_default);
  EXPECT_TRUE(devices[1].is_default);

  // A failed switch must leave the earlier default in place, as the next check confirms.
  auto unknown = endpoints->set_default_output("no_such_sink");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "Failed to switch audio device (0x00000005)");
  EXPECT_EQ(pactl({"get-default-sink"}), "zivo_b\n");
}

TEST_F(PulseServer, MicrophoneIsInUseWhileAnotherProgramRecordsIt) {
  auto endpoints = make_system_audio_endpoints();
  EXPECT_FALSE(endpoints->read_state().mic_in_use);
  {
    ChildProcess recorder({"parecord", "--device=zivo_mic", (dir_ / "mic.wav").string()});
    ASSERT_TRUE(recorder.started());
    // The block's end destroys the recorder, and the wait after the block expects the in-use flag
    // to clear once it is gone.
    EXPECT_TRUE(wait_until([&] { return endpoints->read_state().mic_in_use; }));
  }
  EXPECT_TRUE(wait_until([&] { return !endpoints->read_state().mic_in_use; }));
}

TEST_F(PulseServer, PeakFollowsWhatTheDefaultOutputPlays) {
  auto endpoints = make_system_audio_endpoints();
  (void)endpoints->read_state();  // starts the level meter
  play_tone(1000);
  // The tone is at half amplitude, well above the 0.2 threshold. After the players are cleared,
  // the peak must fall under 0.01.
  EXPECT_TRUE(wait_until([&] { return endpoints->read_state().output_peak > 0.2f; }));
  players_.clear();
  EXPECT_TRUE(wait_until([&] { return endpoints->read_state().output_peak < 0.01f; }));
}

// The spectrum thread on a real capture: what is sent, as parsed frames.
class RecordedSpectrum {
 public:
  // Members are built in declaration order: shell_, app_state_, bus_, then watcher_. bus_ needs
  // shell_ and watcher_ needs the other two, so reordering the fields would hand them unbuilt
  // objects.
  explicit RecordedSpectrum(LoopbackCapture& capture)
      : app_state_(default_state()), bus_(shell_), watcher_(app_state_, bus_, capture) {
    watcher_.start();
  }
  // The watcher thread is stopped before the members it uses are destroyed.
  ~RecordedSpectrum() { watcher_.stop(); }

  // Every call re-parses all deliveries so far. Events other than spectrum ones are skipped, and
  // each payload is read as kBandCount floats.
  std::vector<SpectrumFrame> frames() const {
    std::vector<SpectrumFrame> out;
    for (const auto& d : shell_.deliveries()) {
      const Json message = Json::parse(d.message);
      if (message["event"] != "zivo://spectrum") continue;
      SpectrumFrame frame{};
      for (int i = 0; i < kBandCount; ++i) frame[i] = message["payload"][i].get<float>();
      out.push_back(frame);
    }
    return out;
  }
  const SpectrumWatcher& watcher() const { return watcher_; }

 private:
  test::RecordingShell shell_;
  AppState app_state_;
  EventBus bus_;
  SpectrumWatcher watcher_;
};

// A value-initialised SpectrumFrame is all zeros, so this is true only for an exact zero frame.
bool is_zero(const SpectrumFrame& frame) { return frame == SpectrumFrame{}; }

TEST_F(PulseServer, TonesPeakInTheirBandsAndSilenceGivesOneZeroFrame) {
  // A private sink means only the tone under test reaches the capture.
  const std::string sink = private_sink();
  auto capture = make_pulse_loopback_capture(sink);
  RecordedSpectrum spectrum(*capture);
  struct Case {
    int hz;
    int band;
  };
  for (const Case c : {Case{100, 0}, {1000, 3}, {8000, 5}}) {
    // The frames from earlier cases are counted so each case looks only at its own.
    const std::size_t before = spectrum.frames().size();
    play_tone(c.hz, sink);
    // The first frames of a tone still hold the one before it and a gain finding its level.
    ASSERT_TRUE(wait_until([&] { return spectrum.frames().size() >= before + 10; })) << c.hz;
    const auto frames = spectrum.frames();
    std::array<double, kBandCount> sum{};
    // The first four frames of a tone are skipped. For 1000 Hz, the band with the largest sum over
    // the remaining frames must be 3.
    for (std::size_t i = before + 4; i < frames.size(); ++i) {
      for (int b = 0; b < kBandCount; ++b) sum[b] += frames[i][b];
    }
    EXPECT_EQ(std::max_element(sum.begin(), sum.end()) - sum.begin(), c.band) << c.hz << " Hz";
    players_.clear();
    // Silence: exactly one frame of zeros ...
    ASSERT_TRUE(wait_until([&] { return is_zero(spectrum.frames().back()); })) << c.hz;
  }
  // ... and then nothing, however many analyses follow.
  const std::size_t sent = spectrum.frames().size();
  const std::uint64_t analyses = spectrum.watcher().analyses();
  // Waiting for at least eight more analyses shows the watcher is still analysing, yet sends
  // nothing new.
  ASSERT_TRUE(wait_until([&] { return spectrum.watcher().analyses() >= analyses + 8; }, 20s));
  EXPECT_EQ(spectrum.frames().size(), sent);
  const auto frames = spectrum.frames();
  // One zero frame per case, three cases, so there are three zeros in all.
  EXPECT_EQ(std::count_if(frames.begin(), frames.end(), is_zero), 3);
}

TEST_F(PulseServer, TheCaptureFollowsANewDefaultOutput) {
  auto capture = make_system_loopback_capture();
  ASSERT_TRUE(capture->open());
  // The handler drops every packet. Only whether drain succeeds matters here.
  auto drain = [&] { return capture->drain([](const CapturePacket&) {}); };
  ASSERT_TRUE(drain());
  pactl({"set-default-sink", "zivo_b"});
  // Once the default changes, drain is expected to start failing, which marks the capture as
  // stale.
  EXPECT_TRUE(wait_until([&] { return !drain(); }));
  capture->close();
  ASSERT_TRUE(capture->open());
  EXPECT_TRUE(drain());
  // Now it records the new default's monitor.
  std::string monitor_index;
  std::istringstream sources(pactl({"list", "short", "sources"}));
  for (std::string line; std::getline(sources, line);) {
    std::istringstream fields(line);
    std::string index, name;
    fields >> index >> name;
    if (name == "zivo_b.monitor") monitor_index = index;
  }
  ASSERT_FALSE(monitor_index.empty());
  bool recorded = false;
  std::istringstream outputs(pactl({"list", "short", "source-outputs"}));
  for (std::string line; std::getline(outputs, line);) {
    std::istringstream fields(line);
    std::string index, source;
    fields >> index >> source;
    // In the short source-output list the second column is the index of the source being recorded.
    recorded = recorded || source == monitor_index;
  }
  EXPECT_TRUE(recorded);
}

// A sound server that takes the connection and never says a word.
TEST(StuckSoundServer, EveryCallEndsWithDefaultsOrATextInsteadOfHanging) {
  char pattern[] = "/tmp/zivo-stuck-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string socket_path = std::string(pattern) + "/native";
  // Nothing ever calls accept on this socket. The listen backlog lets clients connect, but they
  // never get a reply.
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  // This is set before the adapters are created, so both of them connect to the silent socket.
  setenv("PULSE_SERVER", ("unix:" + socket_path).c_str(), 1);

  auto endpoints = make_system_audio_endpoints();
  auto capture = make_system_loopback_capture();
  // The calls run on another thread so the main thread can put a bound on the wait. A hang shows
  // up as a timeout instead of a stuck test.
  auto calls = std::async(std::launch::async, [&] {
    const AudioState state = endpoints->read_state();
    const Status volume = endpoints->set_volume(0.3f);
    const auto devices = endpoints->output_devices();
    const auto opened = capture->open();
    return std::make_tuple(state, volume, devices, opened.ok());
  });
  // A guard against a hang, not a timing check: each call is bounded by the adapter's time-out.
  ASSERT_EQ(calls.wait_for(30s), std::future_status::ready);
  const auto [state, volume, devices, opened] = calls.get();
  // On time-out, read_state gives a default-constructed AudioState, output_devices gives an empty
  // list, set_volume fails with the time-out text, and open fails.
  EXPECT_EQ(state, AudioState{});
  ASSERT_FALSE(volume);
  EXPECT_EQ(volume.error(), "Timeout (0x00000008)");
  EXPECT_TRUE(devices.empty());
  EXPECT_FALSE(opened);
  close(listener);
  fs::remove_all(pattern);
}

}  // namespace
}  // namespace zivo
