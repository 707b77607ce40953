/*
 * Answers get_synced_lyrics from an on-disk cache or, on a miss, by trying the lookup plan's
 * requests in order and caching the first one that yields lyrics. The constructor reads the
 * service overrides from the environment once. ask picks the lrclib or fallback base for each step
 * and sends one bounded GET through the HttpClient port, with stopping_ (set by shutdown) as the
 * cancel flag. read_cache treats an unreadable, oversized or malformed file as a miss.
 */
#include "app/lyrics/lyrics_feature.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "core/net/service_address.h"
#include "ports/environment.h"
#include "ports/files.h"

namespace zivo {
namespace {

// Our own files hold a few kilobytes; a bigger one is not ours to trust.
constexpr std::uintmax_t kMaxCacheFileBytes = 4 * 1024 * 1024;

}  // namespace

// Overrides are captured here, so later changes to the environment do not reach this instance.
LyricsFeature::LyricsFeature(AppContext& ctx, HttpClient* http)
    : diag_(ctx.diag),
      http_(http),
      cache_folder_(ctx.paths.data_folder / kLyricsCacheFolder),
      lrclib_override_(get_environment(kLrclibService.variable)),
      fallback_override_(get_environment(kLyricsFallbackService.variable)) {
  ctx.router.add("get_synced_lyrics", answer_with([this](const CommandCall& call) -> Result<Json> {
                   return to_json(get_synced_lyrics(call.params["title"].get<std::string>(),
                                                    call.params["artist"].get<std::string>(),
                                                    call.params["duration_secs"].get<double>()));
                 }));
}

std::optional<LyricsResult> LyricsFeature::read_cache(const std::filesystem::path& file) const {
  std::error_code error;
  // A failing file_size (no file yet) is the usual miss; the size is checked before reading, so an
  // oversized file is never loaded.
  const auto size = std::filesystem::file_size(file, error);
  if (error || size > kMaxCacheFileBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reading to the end clears good() but sets eof, which is success; any other stop counts as a
  // failed read.
  if (!in.good() && !in.eof()) return std::nullopt;
  // A corrupt file is a miss; the next successful lookup replaces it.
  auto result = read_lyrics_result(text);
  if (!result) return std::nullopt;
  return std::move(result).value();
}

std::optional<FoundLyrics> LyricsFeature::ask(const LyricsStep& step, const WantedTrack& wanted) {
  const bool fallback = step.kind == LyricsStepKind::kFallback;
  const auto base = fallback ? service_base(kLyricsFallbackService, fallback_override_)
                             : service_base(kLrclibService, lrclib_override_);
  if (!base) return std::nullopt;  // a refused override never falls through to the real service
  WebRequest request;
  request.url = service_url(base.value(), step.path, step.query);
  request.user_agent = std::string(kLyricsUserAgent);
  request.timeout = kLyricsRequestTimeout;
  request.max_body_bytes = kLyricsMaxReplyBytes;
  // The request carries stopping_ as its cancel flag, so the port can see a shutdown while the
  // request is running.
  request.cancel = &stopping_;
  // Every failure (transport, status, body) only moves the lookup on to its next step.
  const auto reply = http_->get(request);
  if (!reply || !is_success_status(reply.value().head.status)) return std::nullopt;
  return read_lyrics_reply(step, reply.value().body, wanted);
}

LyricsResult LyricsFeature::get_synced_lyrics(std::string_view title, std::string_view artist, double duration_secs) {
  const TrackIdentity track = identify_track(title, artist);
  // The result starts as a miss keyed by the track: unsynced with no lines. An empty title, a host
  // with no http_, a shutdown or an exhausted plan all return it unchanged.
  LyricsResult result{track.track_key, false, {}};
  if (track.empty_title) return result;

  const std::filesystem::path file = cache_folder_ / lyrics_cache_file_name(lyrics_cache_key(track));
  // A cache hit returns before any network use, even when http_ is null.
  if (auto cached = read_cache(file)) return *std::move(cached);
  if (!http_) return result;

  const WantedTrack wanted{track.title, track.artist, duration_secs};
  for (const LyricsStep& step : lyrics_lookup_plan(track, duration_secs)) {
    // Checked between steps, so a shutdown ends the walk and returns the empty miss.
    if (stopping_) break;
    auto found = ask(step, wanted);
    if (!found) continue;
    result.synced = found->synced;
    result.lines = std::move(found->lines);
    std::error_code error;
    // A failure to create the folder is ignored here; it shows up as a failed write, which is only
    // logged, and the found lyrics are still returned.
    std::filesystem::create_directories(cache_folder_, error);
    if (const Status written = write_file_replacing(file, to_json(result).dump()); !written)
      diag_.append("lyrics cache write failed: " + written.error());
    return result;
  }
  return result;
}

}  // namespace zivo
