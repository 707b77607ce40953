// Media sessions over MPRIS with a real player: one snapshot with and without its art, and the CPU
// the status poll loop takes while one track plays. mpv (with mpv-mpris) plays a tagged tone on a
// session bus of the benchmark's own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "../tests/support/child_process.h"
#include "process_cpu.h"
#include "../tests/support/private_bus.h"
#include "../tests/support/recording_shell.h"
#include "app/media/media_feature.h"
#include "app/media/media_snapshots.h"
#include "platform/linux/media_mpris.h"

namespace {

using namespace std::chrono_literals;
using zivo::test::ChildProcess;
using zivo::test::PrivateBus;

constexpr const char* kMprisScript = "/usr/lib/mpv-mpris/mpris.so";

// One player for every benchmark of the run: a 10-minute tagged tone with a 60 kB cover beside it.
struct OnePlayer {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "zivo-bench-media";
  std::unique_ptr<PrivateBus> bus;
  std::unique_ptr<ChildProcess> player;
  std::unique_ptr<zivo::MediaSessions> sessions;
  std::string error;

  OnePlayer() {
    if (!zivo::test::program_on_path("mpv") || !zivo::test::program_on_path("sox") ||
        !std::filesystem::exists(kMprisScript)) {
      error = "mpv, mpv-mpris or sox missing";
      return;
    }
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto track = folder / "tone.ogg";
    ChildProcess sox({"sox", "-n", "--comment", "TITLE=Bench Tone", "--add-comment", "ARTIST=Zivo Bench", track.string(),
                      "synth", "600", "sine", "440", "vol", "0.2"});
    if (sox.wait_exit(60s) != 0) {
      error = "sox failed";
      return;
    }
    // A PNG header and 60 kB after it: art of a common size.
    std::ofstream(folder / "cover.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << std::string(60'000, 'x');
    bus = std::make_unique<PrivateBus>();
    player = std::make_unique<ChildProcess>(
        std::vector<std::string>{"mpv", "--no-config", std::string("--script=") + kMprisScript, "--no-video",
                                 "--audio-display=no", "--ao=null", "--no-terminal", track.string()},
        std::vector<std::string>{bus->env()});
    sessions = zivo::make_mpris_media_sessions({.bus_address = bus->address(), .fetch = nullptr});
    const bool ready = zivo::test::wait_until(
        [&] {
          const auto s = zivo::build_media_snapshot(sessions.get(), std::nullopt, zivo::system_media_clock(), true);
          return s.has_session && s.title == "Bench Tone" && s.thumbnail_data_url.has_value();
        },
        20s);
    if (!ready) error = "the player did not show up";
  }
  ~OnePlayer() {
    sessions.reset();
    player.reset();
    bus.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

OnePlayer& one_player() {
  static OnePlayer player;
  return player;
}

void MediaSnapshotOverMpris(benchmark::State& state) {
  OnePlayer& p = one_player();
  if (!p.error.empty()) {
    state.SkipWithError(p.error.c_str());
    return;
  }
  const bool with_art = state.range(0) != 0;
  for (auto _ : state) {
    auto snapshot = zivo::build_media_snapshot(p.sessions.get(), std::nullopt, zivo::system_media_clock(), with_art);
    if (!snapshot.has_session) state.SkipWithError("the session went away");
    benchmark::DoNotOptimize(snapshot);
  }
  state.SetLabel(with_art ? "get_media_snapshot, 60 kB art read" : "the loop's snapshot, no art");
}
BENCHMARK(MediaSnapshotOverMpris)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The whole process while only the loop runs (its thread and GDBus's worker), the notch awake and
// one track playing: 180 ms ticks, the media duty every 0.9 s, one event a second.
void StatusLoopCpuWithOnePlayer(benchmark::State& state) {
  OnePlayer& p = one_player();
  if (!p.error.empty()) {
    state.SkipWithError(p.error.c_str());
    return;
  }
  const auto window = std::chrono::seconds(state.range(0));
  double cpu_percent = 0;
  std::size_t events = 0;
  for (auto _ : state) {
    zivo::test::RecordingShell shell;
    zivo::EventBus bus(shell);
    zivo::AppState app_state(zivo::default_state());
    zivo::StatusPollLoop loop(app_state);
    loop.add_duty(std::make_shared<zivo::MediaStatusDuty>(app_state, bus, [&](bool with_thumbnail) {
      return zivo::build_media_snapshot(p.sessions.get(), std::nullopt, zivo::system_media_clock(), with_thumbnail);
    }));
    cpu_percent = zivo::bench::cpu_percent_while_running(loop, window);
    events = shell.deliveries().size();
    if (!app_state.media_playing) state.SkipWithError("the loop never saw the track playing");
  }
  state.counters["cpu_pct_of_one_core"] = cpu_percent;
  state.counters["events"] = static_cast<double>(events);
  state.SetLabel("goal under 0.3 %");
}
BENCHMARK(StatusLoopCpuWithOnePlayer)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
