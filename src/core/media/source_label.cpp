/*
 * Derives a display label from a media session's app id and compares ids ignoring ASCII case.
 * Known players are found by a substring in a fixed, ordered table. Other ids fall back to a piece
 * of the id itself.
 */
#include "core/media/source_label.h"

#include "core/common/ascii.h"

#include <array>
#include <initializer_list>

namespace zivo {
namespace {


// One label with the lower-case substrings that select it.
struct LabelRow {
  std::initializer_list<std::string_view> contains;
  std::string_view label;
};

// Order matters: the first row that matches wins.
const std::array<LabelRow, 13>& label_table() {
  static const std::array<LabelRow, 13> table = {{
      {{"spotify"}, "Spotify"},
      {{"brave"}, "Brave"},
      {{"chrome"}, "Chrome"},
      {{"msedge", "edge"}, "Edge"},
      {{"firefox"}, "Firefox"},
      {{"opera"}, "Opera"},
      {{"vlc"}, "VLC"},
      {{"applemusic", "itunes"}, "Apple Music"},
      {{"zunevideo", "mediaplayer", "wmplayer"}, "Media Player"},
      {{"mpv"}, "MPV"},
      {{"potplayer"}, "PotPlayer"},
      {{"foobar"}, "foobar2000"},
      {{"discord"}, "Discord"},
  }};
  return table;
}

}  // namespace

bool same_media_source(std::string_view a, std::string_view b) {
  // Different lengths never match, so this is equality up to case, not a prefix test.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

std::string media_source_label(std::string_view source_app) {
  std::string lower(source_app);
  // The table texts are all lower case, so lowering the id once lets them match any case.
  for (char& c : lower) c = ascii_lower(c);
  for (const auto& row : label_table()) {
    for (std::string_view text : row.contains) {
      if (lower.find(text) != std::string::npos) return std::string(row.label);
    }
  }
  std::size_t end = source_app.size();
  while (end > 0) {
    // Pieces are tried from the right: "Foo.Bar.exe" yields "exe", which is skipped, then "Bar".
    const std::size_t cut = source_app.find_last_of("\\!.", end - 1);
    const std::size_t begin = cut == std::string_view::npos ? 0 : cut + 1;
    const std::string_view piece = source_app.substr(begin, end - begin);
    if (!piece.empty() && !same_media_source(piece, "exe") && !same_media_source(piece, "app")) {
      std::string label(piece);
      // Only the first byte is upper-cased; the rest keeps the id's own case.
      label[0] = ascii_upper(label[0]);
      return label;
    }
    if (cut == std::string_view::npos) break;
    end = cut;
  }
  // Reached when every piece is empty, "exe" or "app", as for "app.exe" or an empty id.
  return "Media";
}

}  // namespace zivo
