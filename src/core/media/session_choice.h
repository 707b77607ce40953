#pragma once
// Which session a snapshot describes and which one a transport request goes to, and the user's
// preferred source that steers both.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zivo {

struct MediaCandidate {
  std::string source_app;  // snapshots leave sessions without an id out
  bool is_playing = false;
};

// For a snapshot: the first candidate of the preferred source (ignoring ASCII case), else the first
// one playing, else the platform's current session, else the first. A preferred source that
// matches nothing does not block the other rules. `current` indexes `candidates`.
std::optional<std::size_t> choose_media_session(const std::vector<MediaCandidate>& candidates,
                                                const std::optional<std::string>& preferred,
                                                std::optional<std::size_t> current);

// For a transport request: the preferred source's first session, else the platform's current one.
// Unlike a snapshot, a playing session is not preferred here.
std::optional<std::size_t> media_control_target(const std::vector<MediaCandidate>& candidates,
                                                const std::optional<std::string>& preferred,
                                                std::optional<std::size_t> current);

// The current session where the platform names none (MPRIS): the first playing, else the first.
std::optional<std::size_t> first_playing_or_first(const std::vector<MediaCandidate>& candidates);

// What set_preferred_media_source stores: absent for null, empty or white space; else trimmed.
std::optional<std::string> preferred_source_from(const std::optional<std::string>& requested);

}  // namespace zivo
