#pragma once
// get_synced_lyrics: the on-disk cache first, then the lookup plan's requests through the
// HttpClient port, one after another, until one yields a line. Runs on the worker pool.
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

#include "app/feature.h"
#include "core/lyrics/lyrics.h"
#include "ports/http_client.h"

namespace zivo {

class LyricsFeature : public Feature {
 public:
  // `http` null: no outgoing requests on this host; only the cache answers.
  LyricsFeature(AppContext& ctx, HttpClient* http);
  void shutdown() override { stopping_ = true; }

  LyricsResult get_synced_lyrics(std::string_view title, std::string_view artist, double duration_secs);

 private:
  std::optional<LyricsResult> read_cache(const std::filesystem::path& file) const;
  std::optional<FoundLyrics> ask(const LyricsStep& step, const WantedTrack& wanted);

  DiagLog& diag_;
  HttpClient* http_;
  std::filesystem::path cache_folder_;
  std::optional<std::string> lrclib_override_;
  std::optional<std::string> fallback_override_;
  std::atomic<bool> stopping_{false};
};

}  // namespace zivo
