// Loading and saving the state document.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/state/state.h"
#include "ports/files.h"

namespace {

// The text is built from the default state once, outside the timed loop, so each iteration times
// only read_state_text on the same string.
void StateLoadDefaultDocument(benchmark::State& state) {
  const std::string text = zivo::write_state_text(zivo::default_state());
  for (auto _ : state) {
    auto loaded = zivo::read_state_text(text);
    benchmark::DoNotOptimize(loaded);
  }
  // Throughput is the text length times the iteration count: 1,000 runs of a 2,000-byte text count
  // as 2,000,000 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(StateLoadDefaultDocument);

void StateSerialiseDefaultDocument(benchmark::State& state) {
  const auto document = zivo::default_state();
  for (auto _ : state) benchmark::DoNotOptimize(zivo::write_state_text(document));
}
BENCHMARK(StateSerialiseDefaultDocument);

// The whole save path's file part: serialise, temporary file, flush to disk, rename.
void StateSaveDefaultDocumentToDisk(benchmark::State& state) {
  // The benchmark writes into a folder of its own under the temp directory. Each iteration
  // replaces the same state.json, and the folder is removed afterwards.
  const auto folder = std::filesystem::temp_directory_path() / "zivo-bench-state";
  std::filesystem::create_directories(folder);
  const auto document = zivo::default_state();
  for (auto _ : state) {
    auto written = zivo::write_file_replacing(folder / "state.json", zivo::write_state_text(document));
    if (!written) state.SkipWithError(written.error().c_str());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(StateSaveDefaultDocumentToDisk)->Unit(benchmark::kMicrosecond);

}  // namespace
