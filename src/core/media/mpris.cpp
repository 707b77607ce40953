/*
 * Turns MPRIS bus names into source ids, orders players by their unique connection names, and
 * joins artist lists. The ordering reads the owner ":major.minor" as two numbers, so ":1.10" sorts
 * after ":1.9". Malformed owners sort last, and ties fall back to the bus name.
 */
#include "core/media/mpris.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <tuple>

namespace zivo {
namespace {

// ":1.42" -> (1, 42); names of another form sort after every well-formed one.
std::tuple<bool, std::uint64_t, std::uint64_t> connection_order(std::string_view owner) {
  // The leading true puts this after every well-formed key, whose first element is false.
  constexpr auto kLast = std::tuple<bool, std::uint64_t, std::uint64_t>{true, 0, 0};
  if (owner.size() < 4 || owner[0] != ':') return kLast;
  const std::size_t dot = owner.find('.');
  if (dot == std::string_view::npos) return kLast;
  std::uint64_t major = 0, minor = 0;
  const char* begin = owner.data() + 1;
  const char* middle = owner.data() + dot;
  const char* end = owner.data() + owner.size();
  auto first = std::from_chars(begin, middle, major);
  auto second = std::from_chars(middle + 1, end, minor);
  // Both numbers must fill their whole span, so ":1.4x" and ":x.4" are rejected.
  if (first.ec != std::errc() || first.ptr != middle || second.ec != std::errc() || second.ptr != end) return kLast;
  return {false, major, minor};
}

}  // namespace

std::optional<std::string> mpris_source_app(std::string_view bus_name) {
  if (!bus_name.starts_with(kMprisPrefix)) return std::nullopt;
  std::string_view rest = bus_name.substr(kMprisPrefix.size());
  // Every dot is checked, and the first one followed by "instance" cuts the name:
  // "vlc.instance4242" gives "vlc", while "a.b" stays whole.
  for (std::size_t dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.', dot + 1)) {
    if (rest.substr(dot + 1).starts_with("instance")) {
      rest = rest.substr(0, dot);
      break;
    }
  }
  // The bare prefix, or a rest that starts with ".instance", gives nothing.
  if (rest.empty()) return std::nullopt;
  return std::string(rest);
}

std::vector<MprisName> mpris_bus_order(std::vector<MprisName> names) {
  // stable_sort keeps the given order for entries whose owner and bus name both tie.
  std::stable_sort(names.begin(), names.end(), [](const MprisName& a, const MprisName& b) {
    const auto ka = connection_order(a.owner);
    const auto kb = connection_order(b.owner);
    if (ka != kb) return ka < kb;
    return a.bus_name < b.bus_name;
  });
  return names;
}

std::string join_artists(const std::vector<std::string>& artists) {
  std::string joined;
  for (const auto& artist : artists) {
    // Empty entries are skipped, so {"A", "", "B"} gives "A, B" with no doubled separator.
    if (artist.empty()) continue;
    if (!joined.empty()) joined += ", ";
    joined += artist;
  }
  return joined;
}

}  // namespace zivo
