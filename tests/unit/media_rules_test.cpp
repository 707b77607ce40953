// The media tracker's rules: the snapshot record, source labels, session choice, the timeline,
// album art, transport requests and the MPRIS names.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/common/base64.h"
#include "core/media/media_request.h"
#include "core/media/media_snapshot.h"
#include "core/media/media_timeline.h"
#include "core/media/mpris.h"
#include "core/media/session_choice.h"
#include "core/media/source_label.h"
#include "core/media/thumbnail.h"

namespace zivo {
namespace {

// The exact dump pins the key order to the record's own order, not sorted, and a whole-second
// duration prints as 243.0.
TEST(MediaSnapshotRecord, KeysComeInTheRecordsOrder) {
  MediaSnapshot snapshot;
  snapshot.has_session = true;
  snapshot.title = "Midnight City";
  snapshot.artist = "M83";
  snapshot.album = "Hurry Up";
  snapshot.source_app = "Spotify.exe";
  snapshot.is_playing = true;
  snapshot.position_secs = 74.5;
  snapshot.duration_secs = 243;
  snapshot.thumbnail_data_url = "data:image/png;base64,AA==";
  // Session entries serialize as source_app, label, title, is_playing.
  snapshot.available_sessions = {{"Spotify.exe", "Spotify", "", true}};
  // The lock is kept as given, here lower-case, independent of source_app's case.
  snapshot.locked_source = "spotify.exe";
  EXPECT_EQ(to_json(snapshot).dump(),
            R"({"has_session":true,"title":"Midnight City","artist":"M83","album":"Hurry Up","source_app":"Spotify.exe",)"
            R"("is_playing":true,"position_secs":74.5,"duration_secs":243.0,"thumbnail_data_url":"data:image/png;base64,AA==",)"
            R"("available_sessions":[{"source_app":"Spotify.exe","label":"Spotify","title":"","is_playing":true}],)"
            R"("locked_source":"spotify.exe"})");
}

// Art and lock are null, not empty strings, when there is none.
TEST(MediaSnapshotRecord, EmptySnapshotHasNullArtAndNoLock) {
  EXPECT_EQ(to_json(empty_media_snapshot()).dump(),
            R"({"has_session":false,"title":"","artist":"","album":"","source_app":"","is_playing":false,)"
            R"("position_secs":0.0,"duration_secs":0.0,"thumbnail_data_url":null,"available_sessions":[],"locked_source":null})");
  // Keeps the session list and the lock, but reports no current session and leaves the track
  // fields blank.
  const MediaSnapshot listed = sessions_only_snapshot({{"chrome", "Chrome", "", false}}, "vlc");
  EXPECT_FALSE(listed.has_session);
  EXPECT_EQ(listed.available_sessions.size(), 1u);
  EXPECT_EQ(listed.locked_source, "vlc");
  EXPECT_EQ(listed.title, "");
}

// Artist and title are joined by "::", so an empty snapshot still has the key "::".
TEST(MediaSnapshotRecord, TrackKeyIsArtistThenTitle) {
  MediaSnapshot snapshot;
  snapshot.title = "Song";
  snapshot.artist = "Band";
  EXPECT_EQ(track_key(snapshot), "Band::Song");
  EXPECT_EQ(track_key(empty_media_snapshot()), "::");
}

// Valid multibyte text is kept, and each invalid byte is replaced by the UTF-8 replacement
// character.
TEST(MediaSnapshotRecord, PlayerTextsAreCutOnACharacterAndRepaired) {
  EXPECT_EQ(clean_media_text("Plain"), "Plain");
  EXPECT_EQ(clean_media_text("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(clean_media_text("bad\xFFtext"), "bad\xEF\xBF\xBDtext");
  // A million ASCII bytes are cut to exactly kMaxMediaTextBytes.
  const std::string runaway(1'000'000, 'x');
  EXPECT_EQ(clean_media_text(runaway).size(), kMaxMediaTextBytes);
  // A two-byte character straddling the limit is dropped whole, never split.
  const std::string straddling = std::string(kMaxMediaTextBytes - 1, 'a') + "\xC3\xA9";
  EXPECT_EQ(clean_media_text(straddling), std::string(kMaxMediaTextBytes - 1, 'a'));
}

// Known-player rows are tried in order. An id matching none falls back to its last piece, with
// separators and an .exe suffix dropped and the first letter raised, as with
// "strawberry.instance2". Ids with no usable piece, such as "exe", "" or "..\\", give "Media".
TEST(MediaSourceLabel, KnownPlayersThenTheIdsLastPiece) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Spotify.exe", "Spotify"},
      {"SpotifyAB.SpotifyMusic_zpdnekdrzrea0!Spotify", "Spotify"},
      {"Brave", "Brave"},
      {"Chrome", "Chrome"},
      {"MSEdge", "Edge"},
      {"Microsoft.MicrosoftEdge.Stable_8wekyb3d8bbwe!App", "Edge"},
      {"308046B0AF4A39CB", "308046B0AF4A39CB"},
      {"firefox.exe", "Firefox"},
      {"Opera GX", "Opera"},
      {"vlc.exe", "VLC"},
      {"AppleInc.AppleMusicWin_nzyj5cx40ttqa!App", "Apple Music"},
      {"iTunes.exe", "Apple Music"},
      {"Microsoft.ZuneVideo_8wekyb3d8bbwe!Microsoft.ZuneVideo", "Media Player"},
      {"Microsoft.ZuneMusic_8wekyb3d8bbwe!Microsoft.ZuneMusic", "ZuneMusic"},
      {"wmplayer.exe", "Media Player"},
      {"mpv", "MPV"},
      {"PotPlayerMini64.exe", "PotPlayer"},
      {"foobar2000.exe", "foobar2000"},
      {"Discord.exe", "Discord"},
      // "brave" comes before "chrome": first row wins.
      {"brave-chrome-helper", "Brave"},
      {"C:\\Tools\\MyPlayer.exe", "MyPlayer"},
      {"exe", "Media"},
      {"", "Media"},
      {"App.exe", "Media"},
      {"com.example.tidal!APP", "Tidal"},
      {"rhythmbox", "Rhythmbox"},
      {"strawberry.instance2", "Instance2"},
      {"..\\", "Media"},
  };
  for (const auto& [id, label] : cases) EXPECT_EQ(media_source_label(id), label) << id;
}

// Builds candidates from id and playing-flag pairs, keeping their order.
std::vector<MediaCandidate> candidates(std::initializer_list<std::pair<const char*, bool>> list) {
  std::vector<MediaCandidate> out;
  for (const auto& [id, playing] : list) out.push_back({id, playing});
  return out;
}

// Order of choice: the first session whose id matches the preferred source ignoring case, then the
// first playing one, then the current index if it is in range, then index 0. An empty list gives
// nullopt, and a preferred source that is not listed falls through.
TEST(MediaSessionChoice, SnapshotPrefersTheLockThenPlayingThenCurrentThenFirst) {
  struct Case {
    const char* name;
    std::vector<MediaCandidate> sessions;
    std::optional<std::string> preferred;
    std::optional<std::size_t> current;
    std::optional<std::size_t> chosen;
  };
  // Index 0 is paused and index 1 is playing, which separates "current" from "playing".
  const auto two = candidates({{"Chrome", false}, {"Spotify.exe", true}});
  const Case cases[] = {
      {"the playing second session over the paused first", two, std::nullopt, 0, 1},
      {"a preferred source in another letter case", two, "chrome", std::nullopt, 0},
      {"a preferred source that has closed blocks nothing", two, "vlc.exe", 0, 1},
      {"nothing plays: the current session", candidates({{"a", false}, {"b", false}}), std::nullopt, 1, 1},
      {"nothing plays, no current: the first", candidates({{"a", false}, {"b", false}}), std::nullopt, std::nullopt, 0},
      {"a current index past the list counts as none", candidates({{"a", false}}), std::nullopt, 7, 0},
      {"the first of two sessions of the preferred app", candidates({{"mpv", false}, {"MPV", true}}), "Mpv", std::nullopt, 0},
      {"no sessions", {}, "x", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_media_session(c.sessions, c.preferred, c.current), c.chosen) << c.name;
}

// Transport goes to the locked source when it is listed, else to the current index even if it is
// paused. With neither, there is no target. first_playing_or_first falls back to index 0 when
// nothing plays.
TEST(MediaSessionChoice, TransportGoesToTheLockElseTheCurrentSessionNotThePlayingOne) {
  const auto two = candidates({{"Chrome", false}, {"Spotify.exe", true}});
  EXPECT_EQ(media_control_target(two, std::nullopt, 0), 0u);
  EXPECT_EQ(media_control_target(two, "SPOTIFY.EXE", 0), 1u);
  EXPECT_EQ(media_control_target(two, "gone.exe", 0), 0u);
  EXPECT_EQ(media_control_target(two, std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(media_control_target({}, std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(first_playing_or_first(two), 1u);
  EXPECT_EQ(first_playing_or_first(candidates({{"a", false}, {"b", false}})), 0u);
  EXPECT_EQ(first_playing_or_first({}), std::nullopt);
}

// Trimming also removes the UTF-8 no-break space, and a value that is blank after trimming clears
// the preference.
TEST(MediaSessionChoice, PreferredSourceIsTrimmedAndBlankClearsIt) {
  EXPECT_EQ(preferred_source_from(std::nullopt), std::nullopt);
  EXPECT_EQ(preferred_source_from(std::string("")), std::nullopt);
  EXPECT_EQ(preferred_source_from(std::string(" \t\xC2\xA0 ")), std::nullopt);
  EXPECT_EQ(preferred_source_from(std::string("  Spotify.exe \n")), "Spotify.exe");
}

// A fixed "now", counted in ticks from the same origin that ticks_since_1601 uses.
constexpr std::int64_t kNow = kUnixEpochTicks + 1'700'000'000LL * kTicksPerSecond;

// Paused reports are returned as is. While playing, now minus the report time is added only when
// that age lies between 0 and 600 s inclusive, and a report time of 0 adds nothing. The result is
// clamped to [0, duration] only when duration is positive. E.g. 198 + 9 = 207 becomes 200, but
// stays 207 when the length is 0.
TEST(MediaTimeline, PlayingAddsTheReportsAgeUpToTenMinutesThenClamps) {
  struct Case {
    const char* name;
    std::optional<MediaTimelineFacts> facts;
    bool playing;
    MediaPosition expected;
  };
  // Converts seconds to ticks, truncating.
  const auto secs = [](double s) { return static_cast<std::int64_t>(s * kTicksPerSecond); };
  // The last row's report time would overflow kNow minus it, and is expected to add nothing.
  const Case cases[] = {
      {"no timeline", std::nullopt, true, {0, 0}},
      {"paused: as reported", MediaTimelineFacts{secs(30), secs(200), kNow - secs(5)}, false, {30, 200}},
      {"playing, reported 5 s ago", MediaTimelineFacts{secs(30), secs(200), kNow - secs(5)}, true, {35, 200}},
      {"playing, reported exactly 600 s ago", MediaTimelineFacts{secs(30), secs(900), kNow - secs(600)}, true, {630, 900}},
      {"playing, reported 10 min 1 s ago", MediaTimelineFacts{secs(30), secs(900), kNow - secs(601)}, true, {30, 900}},
      {"a report from the future adds nothing", MediaTimelineFacts{secs(30), secs(200), kNow + secs(3)}, true, {30, 200}},
      {"no report time", MediaTimelineFacts{secs(30), secs(200), 0}, true, {30, 200}},
      {"past the end is clamped", MediaTimelineFacts{secs(198), secs(200), kNow - secs(9)}, true, {200, 200}},
      {"unknown length does not clamp", MediaTimelineFacts{secs(198), 0, kNow - secs(9)}, true, {207, 0}},
      {"negative position and length", MediaTimelineFacts{secs(-4), secs(-1), 0}, false, {0, 0}},
      {"a wild report time", MediaTimelineFacts{secs(1), secs(10), std::numeric_limits<std::int64_t>::min() + 1}, true, {1, 10}},
  };
  for (const auto& c : cases) EXPECT_EQ(media_position(c.facts, c.playing, kNow), c.expected) << c.name;
}

// There are 10 ticks per microsecond, as 1,500,000 µs give 15,000,000 ticks. The reverse truncates
// (15,000,007 gives 1,500,000), and the forward conversion saturates at max / 10 * 10 instead of
// overflowing.
TEST(MediaTimeline, ClockAndMicrosecondsConvertToTicks) {
  EXPECT_EQ(ticks_since_1601(std::chrono::system_clock::time_point{}), kUnixEpochTicks);
  EXPECT_EQ(ticks_since_1601(std::chrono::system_clock::time_point{std::chrono::seconds(2)}), kUnixEpochTicks + 2 * kTicksPerSecond);
  EXPECT_EQ(ticks_from_micros(1'500'000), 15'000'000);
  EXPECT_EQ(micros_from_ticks(15'000'007), 1'500'000);
  EXPECT_EQ(ticks_from_micros(std::numeric_limits<std::int64_t>::max()), std::numeric_limits<std::int64_t>::max() / 10 * 10);
}

// Only exact lower-case texts map to actions. Seconds are ignored except for seek, which converts
// them to ticks (12.5 s gives 125,000,000). Negative and NaN become 0, while huge or infinite
// values saturate at int64 max.
TEST(MediaRequest, ActionsAreExactTextsAndSeekIsClampedAndSaturated) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(media_request("toggle", std::nullopt), (MediaRequest{MediaAction::kToggle}));
  EXPECT_EQ(media_request("next", 12.0), (MediaRequest{MediaAction::kNext}));
  EXPECT_EQ(media_request("prev", std::nullopt), (MediaRequest{MediaAction::kPrevious}));
  EXPECT_EQ(media_request("pause", std::nullopt), (MediaRequest{MediaAction::kPause}));
  EXPECT_EQ(media_request("play", std::nullopt), (MediaRequest{MediaAction::kPlay}));
  EXPECT_EQ(media_request("seek", 12.5), (MediaRequest{MediaAction::kSeek, 125'000'000}));
  EXPECT_EQ(media_request("seek", -5.0), (MediaRequest{MediaAction::kSeek, 0}));
  EXPECT_EQ(media_request("seek", nan), (MediaRequest{MediaAction::kSeek, 0}));
  EXPECT_EQ(media_request("seek", 1e300), (MediaRequest{MediaAction::kSeek, std::numeric_limits<std::int64_t>::max()}));
  EXPECT_EQ(media_request("seek", std::numeric_limits<double>::infinity()),
            (MediaRequest{MediaAction::kSeek, std::numeric_limits<std::int64_t>::max()}));
  // Nothing to do: "seek" without seconds, other texts, other letter cases.
  EXPECT_EQ(media_request("seek", std::nullopt), std::nullopt);
  EXPECT_EQ(media_request("rewind", 3.0), std::nullopt);
  EXPECT_EQ(media_request("Toggle", std::nullopt), std::nullopt);
  EXPECT_EQ(media_request("", std::nullopt), std::nullopt);
}

// The code is appended in parentheses; with no message a generic one is used, and an empty code
// adds nothing.
TEST(MediaRequest, PlatformErrorsReadAsMessageThenCode) {
  EXPECT_EQ(media_platform_error_text("Access is denied.", "0x80070005"), "Access is denied. (0x80070005)");
  EXPECT_EQ(media_platform_error_text("No such name", ""), "No such name");
  EXPECT_EQ(media_platform_error_text("", "7"), "Media request failed (7)");
}

// Allowed sizes run from 1 to 511,999 bytes; empty art is refused as well.
TEST(MediaThumbnail, SizeLimitIsInclusiveAt511999Bytes) {
  EXPECT_FALSE(thumbnail_size_allowed(0));
  EXPECT_TRUE(thumbnail_size_allowed(1));
  EXPECT_TRUE(thumbnail_size_allowed(511'999));
  EXPECT_FALSE(thumbnail_size_allowed(512'000));
  EXPECT_TRUE(thumbnail_data_url({std::string(511'999, 'a'), "image/jpeg"}).has_value());
  EXPECT_FALSE(thumbnail_data_url({std::string(512'000, 'a'), "image/jpeg"}).has_value());
  EXPECT_FALSE(thumbnail_data_url({"", "image/jpeg"}).has_value());
}

// An empty type defaults to image/png, and padding is kept.
TEST(MediaThumbnail, DataUrlIsTypeAndPaddedBase64) {
  EXPECT_EQ(thumbnail_data_url({"\x89PNG", "image/png"}), "data:image/png;base64,iVBORw==");
  EXPECT_EQ(thumbnail_data_url({"abc", ""}), "data:image/png;base64,YWJj");
  EXPECT_EQ(thumbnail_data_url({"ab", "image/jpeg"}), "data:image/jpeg;base64,YWI=");
  // RFC 4648's test vectors.
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& [in, out] : vectors) EXPECT_EQ(base64_encode(in), out) << in;
  // These bytes make the output use '+' and '/', the standard alphabet's two non-alphanumeric
  // characters.
  EXPECT_EQ(base64_encode(std::string("\xFB\xFF\xBF", 3)), "+/+/");
}

// Types come from leading signature bytes only. RIFF must carry WEBP at offset 8, so WAVE is
// refused. AVIF needs "ftypavif" at offset 4, and a truncated PNG signature or non-image text
// gives nullopt.
TEST(MediaThumbnail, OnlyImagesAreTakenByTheirFirstBytes) {
  using namespace std::string_literals;
  EXPECT_EQ(sniff_image_type("\x89PNG\r\n\x1a\n...."s), "image/png");
  EXPECT_EQ(sniff_image_type("\xFF\xD8\xFF\xE0xxxx"s), "image/jpeg");
  EXPECT_EQ(sniff_image_type("GIF89a...."s), "image/gif");
  EXPECT_EQ(sniff_image_type("RIFF\x10\0\0\0WEBPVP8 "s), "image/webp");
  EXPECT_EQ(sniff_image_type("BM\x46\0\0\0\0\0\0\0\x36\0\0\0"s), "image/bmp");
  EXPECT_EQ(sniff_image_type("\0\0\0\x1c" "ftypavif...."s), "image/avif");
  EXPECT_EQ(sniff_image_type("root:x:0:0:root:/root:/bin/bash"s), std::nullopt);
  EXPECT_EQ(sniff_image_type("\x89PN"s), std::nullopt);
  EXPECT_EQ(sniff_image_type("RIFF\x10\0\0\0WAVEfmt "s), std::nullopt);
  EXPECT_EQ(sniff_image_type(""s), std::nullopt);
}

// File URLs with an empty host or "localhost" give the percent-decoded path; other hosts and a
// decoded NUL give nothing. For http(s), scheme and host are lower-cased and spaces encoded. Other
// schemes, data URLs and bare paths give a default ArtSource.
TEST(MediaThumbnail, ArtAddressesGiveALocalPathOrAWebAddressOrNothing) {
  using K = ArtSource::Kind;
  const std::vector<std::pair<std::string, ArtSource>> cases = {
      {"file:///home/me/Music/cover.png", {K::kFile, "/home/me/Music/cover.png"}},
      {"file:///home/me/My%20Music/caf%C3%A9.jpg", {K::kFile, "/home/me/My Music/caf\xC3\xA9.jpg"}},
      {"file://localhost/tmp/a.png", {K::kFile, "/tmp/a.png"}},
      {"file:///tmp/%00evil.png", {}},
      {"file://otherhost/share/a.png", {}},
      {"https://i.scdn.co/image/ab67616d", {K::kWeb, "https://i.scdn.co/image/ab67616d"}},
      {"HTTP://Example.COM/a b.jpg", {K::kWeb, "http://example.com/a%20b.jpg"}},
      {"data:image/png;base64,AAAA", {}},
      {"ftp://example.com/a.png", {}},
      {"/tmp/plain/path.png", {}},
      {"", {}},
  };
  for (const auto& [url, source] : cases) EXPECT_EQ(media_art_source(url), source) << url;
}

// After the MPRIS prefix, everything from a ".instance" piece on is dropped, but an id that merely
// begins with "instance" is kept. An empty id or a name outside the prefix gives nullopt.
TEST(MprisNames, BusNamesBecomeIdsWithoutTheirInstancePart) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"org.mpris.MediaPlayer2.mpv", "mpv"},
      {"org.mpris.MediaPlayer2.mpv.instance27692", "mpv"},
      {"org.mpris.MediaPlayer2.vlc.instance4242", "vlc"},
      {"org.mpris.MediaPlayer2.firefox.instance_1_84", "firefox"},
      {"org.mpris.MediaPlayer2.chromium.instance12.extra", "chromium"},
      {"org.mpris.MediaPlayer2.spotify", "spotify"},
      {"org.mpris.MediaPlayer2.instancer", "instancer"},
      {"org.mpris.MediaPlayer2.", std::nullopt},
      {"org.mpris.MediaPlayer2", std::nullopt},
      {"org.freedesktop.Notifications", std::nullopt},
      {":1.42", std::nullopt},
  };
  for (const auto& [name, id] : cases) EXPECT_EQ(mpris_source_app(name), id) << name;
}

// Sorted by the owner's connection name compared numerically, so :1.9 comes before :1.10 and :2.1.
// Equal owners keep input order (a before a2), and unparsable owners go last.
TEST(MprisNames, BusOrderFollowsConnectionOrder) {
  const std::vector<MprisName> names = {
      {"org.mpris.MediaPlayer2.c", ":1.10"},
      {"org.mpris.MediaPlayer2.a", ":1.9"},
      {"org.mpris.MediaPlayer2.odd", "weird"},
      {"org.mpris.MediaPlayer2.b", ":2.1"},
      {"org.mpris.MediaPlayer2.a2", ":1.9"},
  };
  const auto ordered = mpris_bus_order(names);
  std::vector<std::string> order;
  for (const auto& name : ordered) order.push_back(name.bus_name.substr(kMprisPrefix.size()));
  EXPECT_EQ(order, (std::vector<std::string>{"a", "a2", "c", "b", "odd"}));
}

// Empty artist entries are skipped rather than leaving a doubled comma.
TEST(MprisNames, ArtistsAreJoinedWithCommas) {
  EXPECT_EQ(join_artists({}), "");
  EXPECT_EQ(join_artists({"Daft Punk"}), "Daft Punk");
  EXPECT_EQ(join_artists({"Daft Punk", "", "Pharrell Williams"}), "Daft Punk, Pharrell Williams");
}

}  // namespace
}  // namespace zivo
