// One command through the application's router, in process: argument check, loop hop, handler, reply.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "quiet_platform.h"
#include "../tests/support/recording_shell.h"
#include "app/app.h"

namespace {

using zivo::bench::NoLauncher;
using zivo::bench::NoMemory;
using zivo::bench::NoStartupEntry;

void CommandDispatchLoopCommand(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "zivo-bench-commands";
  zivo::test::RecordingShell shell;
  NoLauncher launcher;
  NoMemory memory;
  NoStartupEntry startup_entry;
  zivo::App app(shell, {launcher, memory, startup_entry}, zivo::app_paths(folder), zivo::default_state());
  for (auto _ : state) {
    bool answered = false;
    app.on_call("main", "get_app_version", zivo::Json(), std::nullopt, [&](zivo::Result<zivo::Json> result) {
      answered = result.ok();
    });
    shell.run_posted();
    if (!answered) state.SkipWithError("no answer");
  }
}
BENCHMARK(CommandDispatchLoopCommand);

void CommandRejectMissingArgument(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "zivo-bench-commands";
  zivo::test::RecordingShell shell;
  NoLauncher launcher;
  NoMemory memory;
  NoStartupEntry startup_entry;
  zivo::App app(shell, {launcher, memory, startup_entry}, zivo::app_paths(folder), zivo::default_state());
  for (auto _ : state) {
    app.on_call("main", "save_persisted_state", zivo::Json::object(), std::nullopt,
                [](zivo::Result<zivo::Json> result) { benchmark::DoNotOptimize(result); });
  }
}
BENCHMARK(CommandRejectMissingArgument);

}  // namespace
