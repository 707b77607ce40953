// Lyrics: parse of a 200-line LRC file, cleaning of 1,000 player titles, and a cache hit of
// get_synced_lyrics through the app (one file read, no request).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <future>
#include <random>

#include "../tests/support/recording_shell.h"
#include "quiet_platform.h"
#include "app/app.h"
#include "core/lyrics/lyrics.h"
#include "ports/files.h"

namespace {

std::string lrc_of(int lines) {
  std::string text = "[ar:Bench]\n[ti:Two Hundred]\n";
  for (int i = 0; i < lines; ++i) {
    const int centis = i * 237;
    char tag[32];
    std::snprintf(tag, sizeof tag, "[%02d:%02d.%02d]", centis / 6000, centis / 100 % 60, centis % 100);
    text += std::string(tag) + "A line of lyrics number " + std::to_string(i) + " with a few more words\n";
  }
  return text;
}

void LrcParse200Lines(benchmark::State& state) {
  const std::string text = lrc_of(200);
  for (auto _ : state) benchmark::DoNotOptimize(zivo::parse_lrc(text));
}
BENCHMARK(LrcParse200Lines)->Unit(benchmark::kMicrosecond);

void CleanThousandTitles(benchmark::State& state) {
  std::vector<std::pair<std::string, std::string>> titles;
  for (int i = 0; i < 1000; ++i) {
    const std::string artist = "Artist " + std::to_string(i % 37), n = std::to_string(i);
    const std::string shapes[] = {artist + " - Song " + n + " (Official Video)", "Song " + n + " [Lyric Video] | " + artist + " | Label",
                                  "Song " + n + " feat. Someone", artist + " \u2013 Track " + n + " (Remastered 2011) - YouTube"};
    titles.emplace_back(shapes[i % 4], i % 3 == 0 ? artist + "VEVO" : artist);
  }
  for (auto _ : state)
    for (const auto& [title, artist] : titles) benchmark::DoNotOptimize(zivo::identify_track(title, artist));
}
BENCHMARK(CleanThousandTitles)->Unit(benchmark::kMicrosecond);

void LyricsCacheHit(benchmark::State& state) {
  using namespace zivo;
  const auto folder = std::filesystem::temp_directory_path() / ("zivo-bench-lyrics-" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(folder / "Zivo" / "lyrics_cache");
  {
    test::RecordingShell shell;
    bench::NoLauncher launcher;
    bench::NoMemory memory;
    bench::NoStartupEntry startup;
    App app(shell, {launcher, memory, startup}, app_paths(folder / "Zivo"), default_state());
    const TrackIdentity track = identify_track("One More Time", "Daft Punk");
    LyricsResult cached{track.track_key, true, parse_lrc(lrc_of(60))};
    (void)write_file_replacing(folder / "Zivo" / "lyrics_cache" / lyrics_cache_file_name(lyrics_cache_key(track)),
                               to_json(cached).dump());
    const Json args{{"title", "One More Time"}, {"artist", "Daft Punk"}, {"durationSecs", 320}};
    for (auto _ : state) {
      std::promise<Result<Json>> answer;
      app.on_call("main", "get_synced_lyrics", args, std::nullopt, [&](Result<Json> r) { answer.set_value(std::move(r)); });
      auto result = answer.get_future().get();
      if (!result || result.value()["lines"].empty()) state.SkipWithError("not served from the cache");
    }
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(LyricsCacheHit)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
