#pragma once
// What is playing, as the pages receive it: the `MediaSnapshot` record with its session list, the
// empty snapshot, and the track key that tells one track from the next.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"

namespace zivo {

struct MediaSessionSummary {
  std::string source_app;
  std::string label;
  std::string title;  // always empty: listing reads no titles
  bool is_playing = false;
  bool operator==(const MediaSessionSummary&) const = default;
};

struct MediaSnapshot {
  bool has_session = false;
  std::string title;
  std::string artist;
  std::string album;
  std::string source_app;
  bool is_playing = false;
  double position_secs = 0;
  double duration_secs = 0;
  std::optional<std::string> thumbnail_data_url;
  std::vector<MediaSessionSummary> available_sessions;
  std::optional<std::string> locked_source;
  bool operator==(const MediaSnapshot&) const = default;
};

// Keys in the record's order.
Json to_json(const MediaSessionSummary& summary);
Json to_json(const MediaSnapshot& snapshot);

// Nothing chosen, nothing listed, no preferred source.
MediaSnapshot empty_media_snapshot();
// Sessions exist but none describes a track: only the list and the preferred source remain.
MediaSnapshot sessions_only_snapshot(std::vector<MediaSessionSummary> sessions, std::optional<std::string> locked_source);

// Artist, "::", title.
std::string track_key(const MediaSnapshot& snapshot);

// A player's text as Zivo keeps it: cut to kMaxMediaTextBytes on a character boundary, with bytes
// that are not UTF-8 replaced, so one player's runaway tag cannot swell every event.
inline constexpr std::size_t kMaxMediaTextBytes = 1024;
std::string clean_media_text(std::string_view text);

}  // namespace zivo
