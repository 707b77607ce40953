#pragma once
// Synced lyrics for the track now playing: a clean track identity from what players report (video
// titles, "VEVO" channels, browser artists), the on-disk cache's key and file name, LRC and plain
// text into timed lines, the LRCLIB scoring, and the lookup plan the app walks step by step.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/common/result.h"
#include "core/net/service_address.h"

namespace zivo {

inline constexpr std::string_view kLyricsUserAgent = "ZivoNotch/1.0.26 (https://zivo.app)";
// Per request; a full miss is at most six of them.
inline constexpr std::chrono::milliseconds kLyricsRequestTimeout{6000};
// Real LRC files are a few kilobytes; anything near this is not lyrics.
inline constexpr std::uint64_t kLyricsMaxReplyBytes = 1024 * 1024;
inline constexpr std::string_view kLyricsCacheFolder = "lyrics_cache";
inline constexpr std::size_t kLyricsCacheNameLength = 96;
// Plain lyrics have no timing: one line every four seconds.
inline constexpr double kPlainLineSeconds = 4.0;
inline constexpr int kMinSearchScore = 30;
// Durations this short are what players report before they know better.
inline constexpr double kMinKnownDurationSecs = 5.0;

inline constexpr ServiceEndpoint kLrclibService{"ZIVO_LRCLIB_URL", "https://lrclib.net"};
inline constexpr ServiceEndpoint kLyricsFallbackService{"ZIVO_LYRICS_FALLBACK_URL", "https://api.lyrics.ovh"};
inline constexpr std::string_view kLrclibGetPath = "/api/get";
inline constexpr std::string_view kLrclibSearchPath = "/api/search";
inline constexpr std::string_view kLyricsFallbackPath = "/v1/";

struct LyricLine {
  double time_secs = 0;
  std::string text;
  bool operator==(const LyricLine&) const = default;
};

struct LyricsResult {
  std::string track_key;
  bool synced = false;
  std::vector<LyricLine> lines;
  bool operator==(const LyricsResult&) const = default;
};

Json to_json(const LyricsResult& result);
// A cache file's content; anything but a well-formed LyricsResult is refused with a text.
Result<LyricsResult> read_lyrics_result(std::string_view text);

// --- track identity ---------------------------------------------------------------------------

// Channel and browser names removed, "VEVO"/"- Topic" suffixes dropped, only the first credited
// artist kept; "" when the artist names no one.
std::string clean_artist(std::string_view artist);
// Site suffixes, bracketed parts, "| label" tails, "feat."/"official video" tails and stray dashes
// and quotes removed.
std::string clean_title(std::string_view title);

struct TrackIdentity {
  std::string track_key;  // trimmed artist " - " trimmed title, as received
  bool empty_title = false;  // nothing to look up at all
  std::string artist;     // cleaned
  std::string title;      // cleaned
};
// Cleans both and splits "Artist - Title" video titles when the artist agrees (or is unknown).
TrackIdentity identify_track(std::string_view title, std::string_view artist);

// "v2_" + cleaned artist + "_" + cleaned title.
std::string lyrics_cache_key(const TrackIdentity& track);
// The key's first 96 characters with everything but ASCII letters and digits turned into "_",
// plus ".json": never a separator, a dot segment or a drive, so it stays inside the cache folder.
std::string lyrics_cache_file_name(std::string_view cache_key);

// --- lyrics text --------------------------------------------------------------------------------

// "[mm:ss.xx]text" lines in source order. Untimed, textless and malformed lines are skipped; a line
// with several leading time tags gives one line per tag (then the list is ordered by time); an
// "[offset:±ms]" tag shifts every line (positive = earlier), never below 0.
std::vector<LyricLine> parse_lrc(std::string_view text);
// Non-blank lines, trimmed, one every four seconds from 0.
std::vector<LyricLine> plain_lyric_lines(std::string_view text);

// --- LRCLIB --------------------------------------------------------------------------------------

struct LrclibRecord {
  std::optional<std::string> track_name;
  std::optional<std::string> artist_name;
  std::optional<double> duration;
  std::optional<std::string> synced_lyrics;
  std::optional<std::string> plain_lyrics;
};

// A field of the wrong type reads as absent; a body that is not a JSON object is no record.
std::optional<LrclibRecord> read_lrclib_record(std::string_view body);
// An array of records (elements that are not objects skipped); anything else: none.
std::optional<std::vector<LrclibRecord>> read_lrclib_search(std::string_view body);

struct FoundLyrics {
  bool synced = false;
  std::vector<LyricLine> lines;
};
// Synced lines when the LRC gives any, else plain lines; none when neither gives a line.
std::optional<FoundLyrics> lyrics_from_record(const LrclibRecord& record);

struct WantedTrack {
  std::string title;    // cleaned
  std::string artist;   // cleaned
  double duration_secs = 0;
};
int lrclib_score(const LrclibRecord& record, const WantedTrack& wanted);
// The best-scoring record (the later one on a tie) when it scores at least 30.
std::optional<std::size_t> choose_lrclib_record(const std::vector<LrclibRecord>& records, const WantedTrack& wanted);

// --- the lookup ----------------------------------------------------------------------------------

enum class LyricsStepKind { kExact, kSearch, kFallback };

struct LyricsStep {
  LyricsStepKind kind = LyricsStepKind::kExact;
  // Path and query to append to the service's base address (LRCLIB, or the fallback for kFallback).
  std::string path;
  std::vector<std::pair<std::string_view, std::string>> query;
};

// The requests in the order they are tried; the first that yields a line ends the lookup.
std::vector<LyricsStep> lyrics_lookup_plan(const TrackIdentity& track, double duration_secs);
// What one step's successful reply yields.
std::optional<FoundLyrics> read_lyrics_reply(const LyricsStep& step, std::string_view body, const WantedTrack& wanted);

}  // namespace zivo
