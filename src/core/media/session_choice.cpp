/*
 * Picks which candidate index a snapshot describes or a transport request targets. The inputs are
 * the candidates in platform order, the user's preferred source and the platform's current index.
 * Both choices try the preferred source first, matched with same_media_source, and differ only in
 * what follows. Every result is an index into the given vector, or nothing.
 */
#include "core/media/session_choice.h"

#include "core/common/unicode_text.h"
#include "core/media/source_label.h"

namespace zivo {
namespace {

std::optional<std::size_t> first_of_source(const std::vector<MediaCandidate>& candidates,
                                           const std::optional<std::string>& preferred) {
  if (!preferred) return std::nullopt;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    // Only the first match counts, so when two sessions share an app the earlier one in the list
    // wins.
    if (same_media_source(candidates[i].source_app, *preferred)) return i;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> choose_media_session(const std::vector<MediaCandidate>& candidates,
                                                const std::optional<std::string>& preferred,
                                                std::optional<std::size_t> current) {
  if (auto locked = first_of_source(candidates, preferred)) return locked;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].is_playing) return i;
  }
  // A current index outside the vector is ignored, not returned.
  if (current && *current < candidates.size()) return current;
  if (!candidates.empty()) return 0;
  return std::nullopt;
}

std::optional<std::size_t> media_control_target(const std::vector<MediaCandidate>& candidates,
                                                const std::optional<std::string>& preferred,
                                                std::optional<std::size_t> current) {
  if (auto locked = first_of_source(candidates, preferred)) return locked;
  // There is no fallback to a playing or first session: without a preferred match or a valid
  // current index, the request targets nothing.
  if (current && *current < candidates.size()) return current;
  return std::nullopt;
}

std::optional<std::size_t> first_playing_or_first(const std::vector<MediaCandidate>& candidates) {
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].is_playing) return i;
  }
  if (!candidates.empty()) return 0;
  return std::nullopt;
}

std::optional<std::string> preferred_source_from(const std::optional<std::string>& requested) {
  if (!requested) return std::nullopt;
  // Example: "  Spotify.exe " is stored as "Spotify.exe", and "   " gives nothing.
  const std::string_view trimmed = trim_white_space(*requested);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace zivo
