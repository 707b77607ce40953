/*
 * Turns the platform's session list into a MediaSnapshot and routes control requests to one
 * session. build_media_snapshot keeps only sessions that have a source id and lets
 * choose_media_session pick among them, using the preferred source and the platform's current
 * session. It then reads the chosen entry's timeline, properties and, on request, its thumbnail.
 * Each failure leads to an empty or sessions-only snapshot. send_media_request finds its target
 * through media_control_target and forwards the parsed action.
 */
#include "app/media/media_snapshots.h"

#include <vector>

#include "core/media/session_choice.h"
#include "core/media/source_label.h"

namespace zivo {

MediaSnapshot build_media_snapshot(MediaSessions* sessions, const std::optional<std::string>& preferred,
                                   std::int64_t now_ticks, bool with_thumbnail) {
  if (sessions == nullptr) return empty_media_snapshot();
  auto listed = sessions->list();
  if (!listed) return empty_media_snapshot();
  MediaSessionList& list = *listed.value();

  std::vector<MediaCandidate> candidates;
  std::vector<std::size_t> listing_index;  // candidate -> index in the list
  std::vector<MediaSessionSummary> summaries;
  std::optional<std::size_t> current_candidate;
  const std::optional<std::size_t> current = list.current();
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string source_app = list.source_app(i);
    // Sessions without a source id are dropped, so candidate indices can differ from list indices,
    // and listing_index maps them back. For example, entries 0 (no id), 1 and 2 give candidates 0
    // and 1 with listing_index {1, 2}.
    if (source_app.empty()) continue;
    const bool playing = list.is_playing(i);
    // The platform's current session is mapped to its candidate index; if that session was
    // dropped, current_candidate stays empty.
    if (current == i) current_candidate = candidates.size();
    summaries.push_back({source_app, media_source_label(source_app), "", playing});
    candidates.push_back({std::move(source_app), playing});
    listing_index.push_back(i);
  }

  const auto chosen = choose_media_session(candidates, preferred, current_candidate);
  // With no chosen session the snapshot still lists the sessions found.
  if (!chosen) return sessions_only_snapshot(std::move(summaries), preferred);
  const std::size_t index = listing_index[*chosen];

  MediaSnapshot snapshot;
  snapshot.source_app = candidates[*chosen].source_app;
  snapshot.is_playing = candidates[*chosen].is_playing;
  const MediaPosition position = media_position(list.timeline(index), snapshot.is_playing, now_ticks);
  snapshot.position_secs = position.position_secs;
  snapshot.duration_secs = position.duration_secs;
  if (auto properties = list.properties(index)) {
    snapshot.title = clean_media_text(properties->title);
    snapshot.artist = clean_media_text(properties->artist);
    snapshot.album = clean_media_text(properties->album);
  }
  // A session with neither title nor artist is reported like no chosen session, keeping only the
  // summaries.
  if (snapshot.title.empty() && snapshot.artist.empty()) return sessions_only_snapshot(std::move(summaries), preferred);
  if (with_thumbnail) {
    if (auto art = list.thumbnail(index)) snapshot.thumbnail_data_url = thumbnail_data_url(*art);
  }
  snapshot.has_session = true;
  snapshot.available_sessions = std::move(summaries);
  snapshot.locked_source = preferred;
  return snapshot;
}

Status send_media_request(MediaSessions* sessions, const std::optional<std::string>& preferred,
                          const std::string& action, std::optional<double> seek_secs) {
  if (sessions == nullptr) return fail(std::string(kMediaServiceUnavailableText));
  auto listed = sessions->list();
  if (!listed) return fail(listed.error());
  MediaSessionList& list = *listed.value();

  // Only a preferred source needs the ids; without one the platform's current session is the target.
  std::vector<MediaCandidate> candidates(list.size());
  if (preferred) {
    for (std::size_t i = 0; i < list.size(); ++i) candidates[i].source_app = list.source_app(i);
  }
  const auto target = media_control_target(candidates, preferred, list.current());
  // Without a preference the candidates keep empty source ids; there the target depends on the
  // platform's current session.
  if (!target) return fail(std::string(kNoMediaSessionText));

  const auto request = media_request(action, seek_secs);
  // An action that media_request does not map to a request succeeds without sending anything.
  if (!request) return ok_status();
  return list.send(*target, *request);
}

}  // namespace zivo
