// The live bars' cost: one analysis of the analyser alone, and the whole spectrum thread (capture on
// the sound server's mainloop thread included) over a few seconds of music and of quiet. The thread
// benchmarks need the sound server scripts/bench.sh starts; without it they are skipped.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <thread>
#include <vector>

#include "../tests/support/child_process.h"
#include "../tests/support/recording_shell.h"
#include "app/spectrum/spectrum_watcher.h"
#include "core/spectrum/spectrum.h"
#include "core/state/state.h"
#include "ports/loopback_capture.h"

namespace {

using namespace std::chrono_literals;

void SpectrumOneAnalysis(benchmark::State& state) {
  zivo::AnalyserState analyser;
  zivo::SpectrumTime now{};
  zivo::open_analyser(analyser, {2, 48000, zivo::SampleKind::kFloat32}, now);
  std::vector<float> samples;
  for (int i = 0; i < 256; ++i) {
    const double t = i / 48000.0;
    const auto v = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 220 * t) + 0.1 * std::sin(2 * std::numbers::pi * 3100 * t));
    samples.push_back(v);
    samples.push_back(v);
  }
  zivo::write_packet(analyser, samples.data(), 256, false);
  for (auto _ : state) {
    analyser.data_arrived = true;
    now += 128ms;
    benchmark::DoNotOptimize(zivo::analyse(analyser, now));
  }
}
BENCHMARK(SpectrumOneAnalysis);

double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the spectrum thread for a few seconds and reports the process's CPU over that time as a
// share of one core. `music` plays a swelling noise through mpv into the default sink meanwhile.
void run_spectrum_thread(benchmark::State& state, bool music) {
  if (std::getenv("PULSE_SERVER") == nullptr) {
    state.SkipWithError("no sound server (run through scripts/bench.sh)");
    return;
  }
  const auto folder = std::filesystem::temp_directory_path() / "zivo-bench-spectrum";
  std::filesystem::create_directories(folder);
  const auto track = (folder / "swell.ogg").string();
  std::unique_ptr<zivo::test::ChildProcess> player;
  if (music) {
    zivo::test::ChildProcess make({"sox", "-n", "-r", "48000", "-c", "2", track, "synth", "30", "pinknoise", "vol",
                                      "0.6", "tremolo", "2", "90"});
    if (make.wait_exit(30s) != 0) {
      state.SkipWithError("sox could not make the track");
      return;
    }
    player = std::make_unique<zivo::test::ChildProcess>(
        std::vector<std::string>{"mpv", "--no-config", "--no-video", "--no-terminal", "--ao=pulse", track});
  }
  auto capture = zivo::make_system_loopback_capture();
  zivo::test::RecordingShell shell;
  zivo::EventBus bus(shell);
  zivo::AppState app_state(zivo::default_state());
  zivo::SpectrumWatcher watcher(app_state, bus, *capture);
  watcher.start();
  // Past start-up: the capture is open and, with music, sounding.
  std::this_thread::sleep_for(2s);
  for (auto _ : state) {
    const std::uint64_t frames_before = watcher.frames_sent();
    const double cpu_before = process_cpu_seconds();
    const auto wall_before = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(5s);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    const double cpu = process_cpu_seconds() - cpu_before;
    state.SetIterationTime(wall);
    state.counters["cpu_pct_of_one_core"] = 100.0 * cpu / wall;
    state.counters["frames_per_s"] = static_cast<double>(watcher.frames_sent() - frames_before) / wall;
  }
  watcher.stop();
  std::filesystem::remove_all(folder);
}

void SpectrumThreadWhileMusicPlays(benchmark::State& state) { run_spectrum_thread(state, true); }
void SpectrumThreadWhileQuiet(benchmark::State& state) { run_spectrum_thread(state, false); }
BENCHMARK(SpectrumThreadWhileMusicPlays)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(SpectrumThreadWhileQuiet)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
