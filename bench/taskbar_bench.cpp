// The taskbar's window list: one enumeration of 50 windows with cached and with cold icons (goal
// under 2 ms cached), PNG encoding of a 32 x 32 and a 256 x 256 icon, and the window-list duty at
// rest (nothing changed; goal under 0.2 % of one core at its 1.2 s period), with the system's own
// window list where there is a display.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/taskbar/open_windows.h"
#include "core/icons/png_icon.h"
#include "core/taskbar/window_list.h"
#include "ports/window_list.h"

namespace {

std::vector<std::uint8_t> icon_pixels(int side) {
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(side) * side * 4);
  for (std::size_t i = 0; i < bgra.size(); ++i) bgra[i] = static_cast<std::uint8_t>(i * 31);
  return bgra;
}

// Fifty windows of fifty programs; each icon costs a real 48 x 48 encode, as a shell lookup would.
class FiftyWindows : public zivo::WindowList {
 public:
  FiftyWindows() {
    for (int i = 0; i < 50; ++i) {
      zivo::WindowFacts f;
      f.handle = 1000 + i;
      f.pid = 100 + i;
      f.title = "Window number " + std::to_string(i);
      f.exe_path = "C:\\Program Files\\App" + std::to_string(i) + "\\app.exe";
      f.width = 800;
      f.height = 600;
      snapshot_.windows.push_back(f);
    }
    snapshot_.own_pid = 1;
    snapshot_.foreground = 1000;
  }
  zivo::WindowSnapshot snapshot() override { return snapshot_; }
  std::optional<std::string> path_icon(const std::string&) override { return zivo::icon_data_url(48, 48, pixels_); }
  std::optional<std::string> window_icon(std::int64_t) override { return std::nullopt; }
  void focus_or_toggle(std::int64_t) override {}
  zivo::Status close(std::int64_t) override { return zivo::ok_status(); }
  void show_desktop_toggle() override {}

 private:
  zivo::WindowSnapshot snapshot_;
  std::vector<std::uint8_t> pixels_ = icon_pixels(48);
};

void TaskbarEnumerate50WindowsCachedIcons(benchmark::State& state) {
  FiftyWindows windows;
  zivo::OpenWindows open(&windows);
  open.list();
  for (auto _ : state) benchmark::DoNotOptimize(open.list());
}
BENCHMARK(TaskbarEnumerate50WindowsCachedIcons);

void TaskbarEnumerate50WindowsColdIcons(benchmark::State& state) {
  FiftyWindows windows;
  for (auto _ : state) {
    zivo::OpenWindows open(&windows);
    benchmark::DoNotOptimize(open.list());
  }
}
BENCHMARK(TaskbarEnumerate50WindowsColdIcons);

void TaskbarPngEncode(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const auto pixels = icon_pixels(side);
  for (auto _ : state) benchmark::DoNotOptimize(zivo::icon_data_url(side, side, pixels));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pixels.size()));
}
BENCHMARK(TaskbarPngEncode)->Arg(32)->Arg(256);

// One run of the duty that finds nothing changed, as a share of one core at the duty's period.
void rest_run(benchmark::State& state, zivo::WindowList& windows) {
  zivo::OpenWindows open(&windows);
  zivo::WindowListPush push;
  std::uint64_t now = 0;
  push.next(open.list(), now);
  for (auto _ : state) {
    now += zivo::kWindowListPeriodMs;
    benchmark::DoNotOptimize(push.next(open.list(), now));
  }
  // Elapsed time per run over the period, in percent.
  state.counters["percent_of_core_at_period"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * (zivo::kWindowListPeriodMs / 1000.0) / 100.0,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void TaskbarWindowListDutyAtRest(benchmark::State& state) {
  FiftyWindows windows;
  rest_run(state, windows);
}
BENCHMARK(TaskbarWindowListDutyAtRest)->MeasureProcessCPUTime();

void TaskbarWindowListDutyAtRestSystem(benchmark::State& state) {
  auto windows = zivo::make_system_window_list();
  if (!windows) {
    state.SkipWithError("no system window list (no display)");
    return;
  }
  rest_run(state, *windows);
}
BENCHMARK(TaskbarWindowListDutyAtRestSystem)->MeasureProcessCPUTime();

}  // namespace
