/*
 * Serializes snapshots and their session summaries to JSON for the pages, builds the empty and
 * sessions-only snapshots, derives the key that tells tracks apart, and bounds player text.
 */
#include "core/media/media_snapshot.h"

#include <algorithm>

#include "core/common/unicode_text.h"

namespace zivo {

Json to_json(const MediaSessionSummary& summary) {
  Json json = Json::object();
  json["source_app"] = summary.source_app;
  json["label"] = summary.label;
  json["title"] = summary.title;
  json["is_playing"] = summary.is_playing;
  return json;
}

Json to_json(const MediaSnapshot& snapshot) {
  Json sessions = Json::array();
  // Sessions keep the order of available_sessions.
  for (const auto& summary : snapshot.available_sessions) sessions.push_back(to_json(summary));
  Json json = Json::object();
  json["has_session"] = snapshot.has_session;
  json["title"] = snapshot.title;
  json["artist"] = snapshot.artist;
  json["album"] = snapshot.album;
  json["source_app"] = snapshot.source_app;
  json["is_playing"] = snapshot.is_playing;
  json["position_secs"] = snapshot.position_secs;
  json["duration_secs"] = snapshot.duration_secs;
  // An absent thumbnail, like an absent locked source, is written as a default Json value instead
  // of being left out, so the key is always present.
  json["thumbnail_data_url"] = snapshot.thumbnail_data_url ? Json(*snapshot.thumbnail_data_url) : Json();
  json["available_sessions"] = std::move(sessions);
  json["locked_source"] = snapshot.locked_source ? Json(*snapshot.locked_source) : Json();
  return json;
}

MediaSnapshot empty_media_snapshot() { return MediaSnapshot{}; }

MediaSnapshot sessions_only_snapshot(std::vector<MediaSessionSummary> sessions, std::optional<std::string> locked_source) {
  MediaSnapshot snapshot;
  snapshot.available_sessions = std::move(sessions);
  snapshot.locked_source = std::move(locked_source);
  return snapshot;
}

// media_duty compares this key to decide when to read art again, so a change of album or source
// app alone is not a new track.
std::string track_key(const MediaSnapshot& snapshot) { return snapshot.artist + "::" + snapshot.title; }

// replace_invalid_utf8 does both the cut at 1024 bytes and the replacement of bytes that are not
// UTF-8.
std::string clean_media_text(std::string_view text) { return replace_invalid_utf8(text, kMaxMediaTextBytes); }

}  // namespace zivo
