/*
 * Turns the title and artist a media session reports into a cleaned track identity, plans the
 * lyrics requests for it and reads each reply into timed lines. identify_track feeds both
 * lyrics_cache_key and lyrics_lookup_plan. The caller runs the planned steps in order and passes
 * each body to read_lyrics_reply, which parses synced text with parse_lrc or plain text with
 * plain_lyric_lines and ranks search results with lrclib_score. to_json and read_lyrics_result
 * write and read the cached result, stored under the name lyrics_cache_file_name derives from the
 * key.
 */
#include "core/lyrics/lyrics.h"

#include "core/common/ascii.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

#include "core/common/strict_json.h"
#include "core/common/unicode_text.h"

namespace zivo {
namespace {

// Compared with the whole trimmed, lower-cased artist; any match clears it, so a player or browser
// name is never taken for the artist.
constexpr std::string_view kNoArtistNames[] = {
    "unknown artist", "unknown", "youtube", "youtube music", "brave",   "chrome",
    "google chrome",  "microsoft edge", "edge", "firefox", "browser", "media",
};
// Matched with a case-sensitive ends_with, which is why case variants appear separately. Entries
// without a leading space also strip glued forms, so "NameVEVO" becomes "Name".
constexpr std::string_view kArtistSuffixes[] = {" - Topic", " - topic", "VEVO",     "Vevo",     " Official",
                                                " official", " Music",  " TV",      " Channel", " Records"};
// Matched in a lower-cased copy. The artist is cut before the first separator in list order, so "A
// feat. B" and "A & B" both become "A".
constexpr std::string_view kArtistSeparators[] = {" feat.", " ft.", " featuring ", " x ", " & ", ", "};
// Searched from the end of a lower-cased copy, so the last occurrence and everything after it are
// dropped.
constexpr std::string_view kSiteSuffixes[] = {" - youtube music", " - youtube", " | youtube", " - soundcloud",
                                              " | soundcloud",    " - spotify", " | spotify", " - vimeo"};
// Lower-case only, because they are matched against a lower-cased copy of the title.
constexpr std::string_view kTitleMarkers[] = {
    " feat.",          " feat ",          " ft.",        " ft ",      " featuring ",  " prod.", " prod ",
    " official music video", " official video", " official audio", " lyric video", " lyrics", " visualizer", " m/v"};
// Separators inside a title that may divide "artist - title". They are tried in list order, and
// the first split that is accepted ends the search.
constexpr std::string_view kTitleSplits[] = {" - ", " \u2013 ", " \u2014 ", " : "};
// When the received artist contains any of these, a title split is accepted even if its left side
// disagrees with the artist.
constexpr std::string_view kSplitArtistHints[] = {"vevo", "topic", "lyrics", "records"};
// Stripped from both ends of a title: quotes, dashes, bullets and bars left over from the clean-up.
constexpr std::string_view kTitleEdgeChars[] = {" ", "\"", "'", "-", "\u2013", "\u2014", "\u2022", "|"};


bool is_ascii_alnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string trimmed(std::string_view text) { return std::string(trim_white_space(text)); }

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

// A run of white space becomes one space. Leading space is dropped because pending_space stays
// false while out is empty, and trailing space is dropped because a space is only written before
// the next visible character, so "  a \t b  " gives "a b".
std::string collapse_white_space(std::string_view text) {
  std::string out;
  bool pending_space = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const CodePoint cp = decode_utf8_at(text, pos);
    if (is_white_space(cp.value)) {
      pending_space = !out.empty();
    } else {
      if (pending_space) out += ' ';
      pending_space = false;
      out.append(text.substr(pos, cp.length));
    }
    pos += cp.length;
  }
  return out;
}

// Cuts `text` before the first marker (in list order) that occurs with at least two bytes before it.
std::string cut_at_first_marker(const std::string& text, std::span<const std::string_view> markers) {
  const std::string lower = ascii_lowered(text);
  for (std::string_view marker : markers) {
    const auto at = lower.find(marker);
    if (at != std::string::npos && at >= 2) return trimmed(std::string_view(text).substr(0, at));
  }
  return text;
}

// Depth counters drop everything inside () and [], nested included, and the brackets themselves
// always go. A stray closer is ignored because depth floors at 0, while an unclosed opener drops
// the rest. A result that is only blanks gives back the original, so "(Intro)" stays "(Intro)".
std::string remove_bracketed(const std::string& text) {
  std::string copy;
  int round = 0, square = 0;
  for (char c : text) {
    if (c == '(') ++round;
    else if (c == ')') round = std::max(0, round - 1);
    else if (c == '[') ++square;
    else if (c == ']') square = std::max(0, square - 1);
    else if (round == 0 && square == 0) copy += c;
  }
  return is_blank(copy) ? text : copy;
}

std::string strip_title_edges(std::string_view text) {
  bool changed = true;
  // Passes repeat until one removes nothing, so mixed edges such as "- \"Song\" -" all go. The
  // dashes and bullet are removed as whole UTF-8 sequences because edges are strings.
  while (changed && !text.empty()) {
    changed = false;
    for (std::string_view edge : kTitleEdgeChars) {
      if (text.starts_with(edge)) {
        text.remove_prefix(edge.size());
        changed = true;
      }
      if (text.ends_with(edge)) {
        text.remove_suffix(edge.size());
        changed = true;
      }
    }
  }
  return std::string(text);
}

// Keeps only ASCII letters and digits, lower-cased, so artist comparisons ignore case, spacing,
// punctuation and non-ASCII text: "AC/DC" gives "acdc".
std::string alnum_lower(std::string_view text) {
  std::string out;
  for (char c : text)
    if (is_ascii_alnum(static_cast<unsigned char>(c))) out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// A decimal number as LRC writes it: digits with an optional fraction, nothing else.
std::optional<double> lrc_number(std::string_view text) {
  // The loop admits only digits and at most one dot, so signs and exponents never reach
  // from_chars. The 12-byte cap bounds what is parsed.
  if (text.empty() || text.size() > 12) return std::nullopt;
  bool dot = false, digit = false;
  for (char c : text) {
    if (c == '.') {
      if (dot) return std::nullopt;
      dot = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  // from_chars, not stod: the desktop host's toolkit may set a locale with a decimal comma.
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> lrc_time(std::string_view tag) {
  const auto colon = tag.find(':');
  // Exactly one colon: "01:02.5" gives 62.5 seconds, while an hour form such as "1:02:03" is
  // rejected.
  if (colon == std::string_view::npos || tag.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
  const auto minutes = lrc_number(tag.substr(0, colon));
  const auto seconds = lrc_number(tag.substr(colon + 1));
  if (!minutes || !seconds) return std::nullopt;
  return 60 * *minutes + *seconds;
}

// "[offset:+500]" in milliseconds; none for anything else.
std::optional<double> lrc_offset_ms(std::string_view tag) {
  // The tag name is matched without case and the value may be padded and signed, so "Offset: -250"
  // gives -250; the 7 skips "offset:".
  const std::string lower = ascii_lowered(trim_white_space(tag));
  if (!lower.starts_with("offset:")) return std::nullopt;
  std::string_view value = trim_white_space(std::string_view(lower).substr(7));
  double sign = 1;
  if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
    if (value.front() == '-') sign = -1;
    value.remove_prefix(1);
  }
  const auto number = lrc_number(value);
  if (!number) return std::nullopt;
  return sign * *number;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // Using <= lets text that ends in a newline yield a final empty line, and empty text yields one
  // empty line. Dropping one trailing CR handles CRLF text.
  while (start <= text.size()) {
    const auto end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

std::optional<std::string> text_field(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  // A missing key or a value of any other type, null included, reads as absent.
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<double> number_field(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  const double value = it->get<double>();
  // Infinite and NaN values read as absent, so no such time or duration gets through.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// Each field is optional on its own; a missing or mistyped field never rejects the record.
LrclibRecord record_from(const Json& object) {
  LrclibRecord r;
  r.track_name = text_field(object, "trackName");
  r.artist_name = text_field(object, "artistName");
  r.duration = number_field(object, "duration");
  r.synced_lyrics = text_field(object, "syncedLyrics");
  r.plain_lyrics = text_field(object, "plainLyrics");
  return r;
}

std::optional<Json> parse_reply(std::string_view body) {
  auto parsed = parse_json_strict(body);
  if (!parsed) return std::nullopt;
  return std::move(parsed).value();
}

}  // namespace

// The key names here must match the ones read_lyrics_result requires.
Json to_json(const LyricsResult& result) {
  Json lines = Json::array();
  for (const LyricLine& line : result.lines) lines.push_back(Json{{"time_secs", line.time_secs}, {"text", line.text}});
  return Json{{"track_key", result.track_key}, {"synced", result.synced}, {"lines", std::move(lines)}};
}

Result<LyricsResult> read_lyrics_result(std::string_view text) {
  auto parsed = parse_json_strict(text);
  if (!parsed) return fail("lyrics cache: " + parsed.error());
  const Json& json = parsed.value();
  if (!json.is_object()) return fail("lyrics cache: not an object");
  const auto key = json.find("track_key");
  const auto synced = json.find("synced");
  const auto lines = json.find("lines");
  if (key == json.end() || !key->is_string()) return fail("lyrics cache: track_key must be text");
  if (synced == json.end() || !synced->is_boolean()) return fail("lyrics cache: synced must be a boolean");
  if (lines == json.end() || !lines->is_array()) return fail("lyrics cache: lines must be an array");
  LyricsResult result{key->get<std::string>(), synced->get<bool>(), {}};
  // One bad line fails the whole cache file, naming its index, for example "lines[3] is not a
  // lyric line". Extra fields are ignored.
  for (std::size_t i = 0; i < lines->size(); ++i) {
    const Json& line = (*lines)[i];
    const auto time = line.is_object() ? number_field(line, "time_secs") : std::nullopt;
    const auto words = line.is_object() ? text_field(line, "text") : std::nullopt;
    if (!time || !words) return fail("lyrics cache: lines[" + std::to_string(i) + "] is not a lyric line");
    result.lines.push_back(LyricLine{*time, *words});
  }
  return result;
}

// "Unknown Artist" gives an empty artist. "Name - Topic" gives "Name", but a suffix that would
// leave nothing, such as "VEVO" alone, stays.
std::string clean_artist(std::string_view artist) {
  std::string text = trimmed(artist);
  const std::string lower = ascii_lowered(text);
  if (lower.empty() || std::ranges::find(kNoArtistNames, std::string_view(lower)) != std::end(kNoArtistNames))
    return {};
  // Each suffix is tried once, in list order, against the text the earlier ones left, so a suffix
  // that comes before a removed one in the list is not checked again.
  for (std::string_view suffix : kArtistSuffixes) {
    if (!text.ends_with(suffix)) continue;
    const std::string_view rest = std::string_view(text).substr(0, text.size() - suffix.size());
    if (!is_blank(rest)) text = trimmed(rest);
  }
  text = cut_at_first_marker(text, kArtistSeparators);
  return collapse_white_space(text);
}

// In order: site suffixes, brackets, text after a bar, markers, edges, spacing. "Artist - Song
// (Official Video) | Label - YouTube" becomes "Artist - Song", which identify_track may split
// further.
std::string clean_title(std::string_view title) {
  std::string text = trimmed(title);
  for (std::string_view suffix : kSiteSuffixes) {
    const auto at = ascii_lowered(text).rfind(suffix);
    // The at > 0 guard keeps a title that is nothing but a site suffix.
    if (at != std::string::npos && at > 0) text = trimmed(std::string_view(text).substr(0, at));
  }
  text = remove_bracketed(text);
  if (const auto bar = text.find('|'); bar != std::string::npos) {
    std::string before = trimmed(std::string_view(text).substr(0, bar));
    // The part before the bar is kept only if it is at least two bytes long, so a title that
    // starts with a bar keeps its text.
    if (before.size() >= 2) text = std::move(before);
  }
  text = cut_at_first_marker(text, kTitleMarkers);
  text = strip_title_edges(text);
  return collapse_white_space(text);
}

TrackIdentity identify_track(std::string_view title_arg, std::string_view artist_arg) {
  const std::string title = trimmed(title_arg);
  const std::string artist = trimmed(artist_arg);
  TrackIdentity track;
  // The key is built from the trimmed input before any cleaning, so any change in the received
  // metadata changes it.
  track.track_key = artist + " - " + title;
  // A blank title marks the identity as empty and leaves artist and title empty, so
  // lyrics_lookup_plan plans nothing for it.
  if (title.empty()) {
    track.empty_title = true;
    return track;
  }
  track.artist = clean_artist(artist);
  track.title = clean_title(title);

  const std::string received_lower = ascii_lowered(artist);
  const bool artist_hint =
      std::ranges::any_of(kSplitArtistHints, [&](std::string_view hint) { return contains(received_lower, hint); });
  // The left side of a split becomes the artist only when its alphanumeric form equals or contains
  // the cleaned artist's or is contained in it, when no artist survived cleaning, or when the
  // received artist carries a hint. Title "Foo - Bar" with artist "FooVEVO" gives artist "Foo" and
  // title "Bar". A left side that cleans to nothing keeps the artist already held.
  for (std::string_view separator : kTitleSplits) {
    const auto at = track.title.find(separator);
    if (at == std::string::npos) continue;
    const std::string left = trimmed(std::string_view(track.title).substr(0, at));
    const std::string right = trimmed(std::string_view(track.title).substr(at + separator.size()));
    if (left.empty() || right.empty()) continue;
    const std::string candidate = clean_artist(left);
    const std::string a = alnum_lower(track.artist), c = alnum_lower(candidate);
    const bool agree = !a.empty() && !c.empty() && (a == c || contains(a, c) || contains(c, a));
    if (!(agree || track.artist.empty() || artist_hint)) continue;
    if (!candidate.empty()) track.artist = candidate;
    track.title = clean_title(right);
    break;
  }
  // A title cleaned to nothing, such as "--" with its edges stripped, falls back to the received
  // title with its spacing collapsed.
  if (track.title.empty()) track.title = collapse_white_space(title);
  return track;
}

// Built from the cleaned artist and title, so received variants that clean to the same text share
// one entry.
std::string lyrics_cache_key(const TrackIdentity& track) { return "v2_" + track.artist + "_" + track.title; }

std::string lyrics_cache_file_name(std::string_view cache_key) {
  std::string name;
  std::size_t characters = 0;
  // The name is limited to kLyricsCacheNameLength code points. Each ASCII letter or digit is kept
  // and every other code point, multi-byte ones included, becomes a single '_', so "v2_Foo_Bär"
  // gives "v2_Foo_B_r.json" and keys that differ only there share a name.
  for (std::size_t pos = 0; pos < cache_key.size() && characters < kLyricsCacheNameLength; ++characters) {
    const CodePoint cp = decode_utf8_at(cache_key, pos);
    name += cp.length == 1 && is_ascii_alnum(static_cast<unsigned char>(cache_key[pos])) ? cache_key[pos] : '_';
    pos += cp.length;
  }
  return name + ".json";
}

std::vector<LyricLine> parse_lrc(std::string_view text) {
  std::vector<LyricLine> lines;
  double offset_secs = 0;
  bool several_tags = false;
  for (std::string_view raw : split_lines(text)) {
    std::string_view line = trim_white_space(raw);
    // A line counts only if it starts with '['; leading time tags are gathered until the first tag
    // that is not a time.
    if (!line.starts_with('[') || !contains(line, "]")) continue;
    std::vector<double> times;
    while (line.starts_with('[')) {
      const auto close = line.find(']');
      if (close == std::string_view::npos) break;
      const std::string_view tag = line.substr(1, close - 1);
      const auto time = lrc_time(tag);
      if (!time) {
        // A metadata tag such as "[ar:Name]" ends the tags with no time, so the line is skipped.
        // An offset counts only as a line's first tag, and the last one seen wins.
        if (const auto offset = lrc_offset_ms(tag); offset && times.empty()) offset_secs = *offset / 1000.0;
        break;
      }
      times.push_back(*time);
      line = trim_white_space(line.substr(close + 1));
    }
    // Tags with no text after them, such as "[00:12.00]" alone, add no line.
    // "[00:10][01:10]Chorus" adds lines at 10 and 70 seconds.
    if (times.empty() || line.empty()) continue;
    several_tags = several_tags || times.size() > 1;
    for (double time : times) lines.push_back(LyricLine{time, std::string(line)});
  }
  // Repeated choruses written as "[00:10][01:10]text" would otherwise break the time order.
  if (several_tags)
    std::ranges::stable_sort(lines, [](const LyricLine& a, const LyricLine& b) { return a.time_secs < b.time_secs; });
  // A positive offset moves lines earlier and a negative one later, with a floor at 0, so
  // "[offset:500]" moves a 10 s line to 9.5 s. The shift runs after the sort, and the shared shift
  // and the floor keep the order.
  if (offset_secs != 0)
    for (LyricLine& line : lines) line.time_secs = std::max(0.0, line.time_secs - offset_secs);
  return lines;
}

std::vector<LyricLine> plain_lyric_lines(std::string_view text) {
  std::vector<LyricLine> lines;
  for (std::string_view raw : split_lines(text)) {
    const std::string_view line = trim_white_space(raw);
    if (line.empty()) continue;
    // Blank lines are skipped, and the nth kept line (from 0) is timed at n × kPlainLineSeconds,
    // so a list of lines still advances evenly.
    lines.push_back(LyricLine{kPlainLineSeconds * static_cast<double>(lines.size()), std::string(line)});
  }
  return lines;
}

std::optional<LrclibRecord> read_lrclib_record(std::string_view body) {
  const auto json = parse_reply(body);
  // Nothing when the body is not JSON or not an object.
  if (!json || !json->is_object()) return std::nullopt;
  return record_from(*json);
}

std::optional<std::vector<LrclibRecord>> read_lrclib_search(std::string_view body) {
  const auto json = parse_reply(body);
  if (!json || !json->is_array()) return std::nullopt;
  std::vector<LrclibRecord> records;
  // Elements that are not objects are skipped; an empty array gives an empty list, not nothing.
  for (const Json& element : *json)
    if (element.is_object()) records.push_back(record_from(element));
  return records;
}

std::optional<FoundLyrics> lyrics_from_record(const LrclibRecord& record) {
  // Synced text is preferred, but text that yields no timed lines falls through to the plain text;
  // only the synced case is marked true.
  if (record.synced_lyrics) {
    auto lines = parse_lrc(*record.synced_lyrics);
    if (!lines.empty()) return FoundLyrics{true, std::move(lines)};
  }
  if (record.plain_lyrics) {
    auto lines = plain_lyric_lines(*record.plain_lyrics);
    if (!lines.empty()) return FoundLyrics{false, std::move(lines)};
  }
  return std::nullopt;
}

// The base is 50 for usable synced text, 15 for non-blank plain text and -1000 for neither. Titles
// add 35 for an ASCII case-insensitive match or 22 for containment. Artists add 30 or 18, but only
// when a wanted artist is known. A duration within 3, 15 or 45 s adds 20, 12 or 4 when the wanted
// duration is known. For example, synced text, an exact title, a partial artist and 10 s off give
// 50+35+18+12 = 115.
int lrclib_score(const LrclibRecord& record, const WantedTrack& wanted) {
  int score;
  if (record.synced_lyrics && !parse_lrc(*record.synced_lyrics).empty()) score = 50;
  else if (record.plain_lyrics && !is_blank(*record.plain_lyrics)) score = 15;
  else return -1000;

  if (record.track_name) {
    const std::string have = ascii_lowered(*record.track_name), want = ascii_lowered(wanted.title);
    if (have == want) score += 35;
    else if (!want.empty() && (contains(have, want) || contains(want, have))) score += 22;
  }
  if (!wanted.artist.empty() && record.artist_name) {
    const std::string have = ascii_lowered(*record.artist_name), want = ascii_lowered(wanted.artist);
    if (have == want) score += 30;
    else if (contains(have, want) || contains(want, have)) score += 18;
  }
  if (wanted.duration_secs > kMinKnownDurationSecs && record.duration) {
    const double d = std::abs(*record.duration - wanted.duration_secs);
    if (d <= 3) score += 20;
    else if (d <= 15) score += 12;
    else if (d <= 45) score += 4;
  }
  return score;
}

std::optional<std::size_t> choose_lrclib_record(const std::vector<LrclibRecord>& records, const WantedTrack& wanted) {
  std::optional<std::size_t> best;
  int best_score = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const int score = lrclib_score(records[i], wanted);
    // Because of >=, the later record wins a tie. An empty list, or a best score below
    // kMinSearchScore, gives nothing.
    if (!best || score >= best_score) {
      best = i;
      best_score = score;
    }
  }
  if (!best || best_score < kMinSearchScore) return std::nullopt;
  return best;
}

std::vector<LyricsStep> lyrics_lookup_plan(const TrackIdentity& track, double duration_secs) {
  std::vector<LyricsStep> steps;
  // With an artist the plan is: an exact get with the rounded duration when known (215.6 s gives
  // "216"), an exact get without it, a search for "artist title", a search for the title alone,
  // and the fallback path with both parts percent-encoded. Without an artist only the title search
  // is planned.
  if (track.empty_title || track.title.empty()) return steps;
  const bool both = !track.artist.empty();
  if (both) {
    LyricsStep exact{LyricsStepKind::kExact, std::string(kLrclibGetPath),
                     {{"track_name", track.title}, {"artist_name", track.artist}}};
    if (duration_secs > kMinKnownDurationSecs && std::isfinite(duration_secs))
      exact.query.emplace_back("duration", std::to_string(static_cast<long long>(std::llround(duration_secs))));
    steps.push_back(exact);
    steps.push_back(LyricsStep{LyricsStepKind::kExact, std::string(kLrclibGetPath),
                               {{"track_name", track.title}, {"artist_name", track.artist}}});
    steps.push_back(LyricsStep{LyricsStepKind::kSearch, std::string(kLrclibSearchPath),
                               {{"q", track.artist + " " + track.title}}});
  }
  steps.push_back(LyricsStep{LyricsStepKind::kSearch, std::string(kLrclibSearchPath), {{"q", track.title}}});
  if (both) {
    steps.push_back(LyricsStep{LyricsStepKind::kFallback,
                               std::string(kLyricsFallbackPath) + percent_encode_path_segment(track.artist) + "/" +
                                   percent_encode_path_segment(track.title),
                               {}});
  }
  return steps;
}

std::optional<FoundLyrics> read_lyrics_reply(const LyricsStep& step, std::string_view body, const WantedTrack& wanted) {
  // Any body that does not parse or has the wrong shape gives nothing, just like a reply that
  // holds no lyrics.
  switch (step.kind) {
    case LyricsStepKind::kExact: {
      const auto record = read_lrclib_record(body);
      return record ? lyrics_from_record(*record) : std::nullopt;
    }
    case LyricsStepKind::kSearch: {
      const auto records = read_lrclib_search(body);
      if (!records) return std::nullopt;
      const auto chosen = choose_lrclib_record(*records, wanted);
      return chosen ? lyrics_from_record((*records)[*chosen]) : std::nullopt;
    }
    case LyricsStepKind::kFallback: {
      // The fallback reply must be an object whose "lyrics" string is read as plain, untimed
      // lines.
      const auto json = parse_reply(body);
      if (!json || !json->is_object()) return std::nullopt;
      const auto text = text_field(*json, "lyrics");
      if (!text) return std::nullopt;
      auto lines = plain_lyric_lines(*text);
      if (lines.empty()) return std::nullopt;
      return FoundLyrics{false, std::move(lines)};
    }
  }
  // Reached only for a kind outside the listed enumerators.
  return std::nullopt;
}

}  // namespace zivo
