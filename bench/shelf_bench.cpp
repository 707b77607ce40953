// A shelf drop of 16 pictures, each getting a thumbnail: metadata, reading the file, checking the
// picture's header, the data URL, and merging into a full shelf.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shelf/shelf_records.h"
#include "core/shelf/shelf.h"

namespace {

namespace fs = std::filesystem;

// A PNG signature and header chunk for a 1200 x 800 picture, padded to `size` bytes.
std::string png_of(std::size_t size) {
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x04\xb0\0\0\x03\x20\x08\x06\0\0\0\0\0\0\0", 33);
  bytes.resize(size, '\x5a');
  return bytes;
}

void ShelfDropOf16Thumbnails(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("zivo-shelf-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::vector<std::string> paths;
  for (int i = 0; i < 16; ++i) {
    const fs::path file = dir / ("shot" + std::to_string(i) + ".png");
    std::ofstream(file, std::ios::binary) << png_of(120000);
    paths.push_back(file.string());
  }
  std::vector<zivo::ShelfFile> full;
  for (int i = 0; i < 16; ++i) full.push_back({.path = "/elsewhere/" + std::to_string(i)});
  for (auto _ : state) {
    std::vector<zivo::ShelfFile> built;
    for (const std::string& path : paths) {
      if (auto file = zivo::build_shelf_file(path, 1)) built.push_back(std::move(*file));
    }
    if (built.size() != 16 || !built[0].preview_data_url) state.SkipWithError("no thumbnail was made");
    benchmark::DoNotOptimize(zivo::merge_shelf(full, std::move(built)));
  }
  fs::remove_all(dir);
}
BENCHMARK(ShelfDropOf16Thumbnails)->Unit(benchmark::kMillisecond);

}  // namespace
