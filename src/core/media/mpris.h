#pragma once
// MPRIS players as media sessions: every bus name under the MPRIS prefix is one session; the rest
// of the name, without a trailing ".instance…" piece, plays the role of the Windows AUMID, so a
// preferred player survives its restart.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zivo {

inline constexpr std::string_view kMprisPrefix = "org.mpris.MediaPlayer2.";

// "org.mpris.MediaPlayer2.vlc.instance4242" -> "vlc"; nothing for other names.
std::optional<std::string> mpris_source_app(std::string_view bus_name);

struct MprisName {
  std::string bus_name;
  std::string owner;  // the unique connection name, ":1.42"
  bool operator==(const MprisName&) const = default;
};

// Bus order: players in the order they connected to the bus (their unique names count up), so the
// list reads like Windows' session list, oldest first.
std::vector<MprisName> mpris_bus_order(std::vector<MprisName> names);

// "xesam:artist" is a list; Zivo shows one text.
std::string join_artists(const std::vector<std::string>& artists);

}  // namespace zivo
