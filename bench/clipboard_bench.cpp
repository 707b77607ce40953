// The clipboard watcher's resting cost (one tick that finds no change; goal under 20 µs of CPU),
// with the system clipboard where there is a display, and the entry for a large copy (secret test,
// character count, preview) and for a secret.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../tests/support/recording_shell.h"
#include "app/clipboard/clipboard_watcher.h"
#include "core/clipboard/clipboard.h"
#include "ports/clipboard.h"

namespace {

class StillClipboard : public zivo::Clipboard {
 public:
  std::uint32_t sequence_number() override { return 1; }
  std::optional<std::string> read_text() override { return std::nullopt; }
  zivo::Status write_text(const std::string&) override { return zivo::ok_status(); }
  zivo::Status write_files(const std::vector<std::string>&) override { return zivo::ok_status(); }
};

void tick_without_change(benchmark::State& state, zivo::Clipboard& clipboard) {
  zivo::test::RecordingShell shell;
  zivo::EventBus bus(shell);
  zivo::ClipboardStore store;
  zivo::ClipboardWatcher watcher(clipboard, store, bus, zivo::unix_seconds_now);
  for (auto _ : state) benchmark::DoNotOptimize(watcher.tick());
}

void ClipboardWatcherTickNoChange(benchmark::State& state) {
  StillClipboard clipboard;
  tick_without_change(state, clipboard);
}
BENCHMARK(ClipboardWatcherTickNoChange)->MeasureProcessCPUTime();

void ClipboardWatcherTickNoChangeSystem(benchmark::State& state) {
  auto clipboard = zivo::make_system_clipboard();
  if (!clipboard) {
    state.SkipWithError("no system clipboard (no display)");
    return;
  }
  tick_without_change(state, *clipboard);
}
BENCHMARK(ClipboardWatcherTickNoChangeSystem)->MeasureProcessCPUTime();

void ClipboardEntryOf100KbText(benchmark::State& state) {
  std::string text;
  while (text.size() < 100 * 1024) text += "A line of copied text with \u00e9 and a ghp_ marker inside.\n";
  for (auto _ : state) benchmark::DoNotOptimize(zivo::make_clipboard_entry(text, 1, 1));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ClipboardEntryOf100KbText);

void ClipboardEntryOf4KbSecret(benchmark::State& state) {
  const std::string text = std::string(4000, 'x') + "-----BEGIN PRIVATE KEY-----";
  for (auto _ : state) benchmark::DoNotOptimize(zivo::make_clipboard_entry(text, 1, 1));
}
BENCHMARK(ClipboardEntryOf4KbSecret);

}  // namespace
