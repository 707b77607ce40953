/*
 * Unit tests for the lyrics core. They cover turning what a player reports into an artist and
 * title, naming cache files, parsing LRC and plain text, reading and scoring lyrics service
 * records, planning lookup requests and reading each reply, serializing cached results, and
 * placing the floating lyrics window. The tests follow the order the program uses: identify_track
 * feeds lyrics_cache_key and lyrics_lookup_plan, each planned step's reply goes through
 * read_lyrics_reply, and results round-trip through to_json and read_lyrics_result. Most cases are
 * table rows with their expected values, and each failure message names the input.
 */
#include "core/lyrics/lyrics.h"

#include <gtest/gtest.h>

#include "core/lyrics/floating_lyrics.h"

namespace zivo {
namespace {

// Each row gives the reported title and artist, then the artist and title expected after clean-up.
// Channel suffixes such as "VEVO" and "- Topic" are dropped, bracketed video tags and "feat."
// parts go, and only the first of "&"-joined artists is kept. A title that splits on a dash takes
// its artist from the left side. "Browser" in any case stands for no artist, and the title is kept
// whole when its left side disagrees with the reported artist.
TEST(Lyrics, TrackIdentityFromWhatPlayersReport) {
  struct Case {
    std::string_view title, artist;
    std::string_view want_artist, want_title;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"Daft Punk - One More Time (Official Video)", "DaftPunkVEVO", "Daft Punk", "One More Time"},
           {"Blinding Lights", "The Weeknd - Topic", "The Weeknd", "Blinding Lights"},
           {"Numb [Official Music Video] - YouTube", "Linkin Park", "Linkin Park", "Numb"},
           {"Levitating feat. DaBaby", "Dua Lipa & DaBaby", "Dua Lipa", "Levitating"},
           {"Song | Artist | Label", "Someone", "Someone", "Song"},
           {"(Live)", "Band", "Band", "(Live)"},
           {"Queen – Bohemian Rhapsody (Remastered 2011)", "Browser", "Queen", "Bohemian Rhapsody"},
           {"Lofi beats to study to", "BROWSER", "", "Lofi beats to study to"},
           {"Someone Else - Track", "Band", "Band", "Someone Else - Track"},  // the artist disagrees
           {"Adele - Hello", "Rick Astley Records", "Adele", "Hello"},        // a label channel: split anyway
           {"  \"Hello\"  —  ", "Adele Official", "Adele", "Hello"},
           {"Weird   spacing\there", "  Some   Body ", "Some Body", "Weird spacing here"},
           {"!!!", "", "", "!!!"},
           {"🎵🎶", "🎸", "🎸", "🎵🎶"},
           {"- | -", "x", "x", "- | -"},  // nothing survives the clean-up: the title as received
       }) {
    // empty_title stays false for every row, including "!!!" and emoji-only titles, because those
    // titles fall back to the text as received.
    const TrackIdentity track = identify_track(c.title, c.artist);
    EXPECT_EQ(track.artist, c.want_artist) << c.title << " / " << c.artist;
    EXPECT_EQ(track.title, c.want_title) << c.title << " / " << c.artist;
    EXPECT_FALSE(track.empty_title);
  }
}

TEST(Lyrics, TrackKeyAndCacheFileName) {
  // track_key keeps the raw artist and title, while the cache key is built from the cleaned
  // identity. This is why the channel name appears in one and not the other.
  const TrackIdentity track = identify_track("Daft Punk - One More Time (Official Video)", "DaftPunkVEVO");
  EXPECT_EQ(track.track_key, "DaftPunkVEVO - Daft Punk - One More Time (Official Video)");
  EXPECT_EQ(lyrics_cache_file_name(lyrics_cache_key(track)), "v2_Daft_Punk_One_More_Time.json");

  // A title made only of whitespace sets empty_title and gives an empty lookup plan. The key still
  // carries the trimmed artist with an empty title.
  const TrackIdentity blank = identify_track("  \t ", " Artist ");
  EXPECT_TRUE(blank.empty_title);
  EXPECT_EQ(blank.track_key, "Artist - ");
  EXPECT_TRUE(lyrics_lookup_plan(blank, 200).empty());

  // Path characters and long names: only letters, digits and "_", at most 96 characters.
  for (std::string_view artist : {"../../etc", "..\\..\\Windows", "C:\\x", "/abs", "a\0b", "Ünïcödé 🎵"}) {
    // Every hostile artist is paired with a "../passwd" title. Each pair must still yield a flat
    // file name.
    const std::string name = lyrics_cache_file_name(lyrics_cache_key(identify_track("../passwd", artist)));
    // The allowed set lists the letters of ".json" again, which is harmless; the next check pins
    // the only dot to the extension.
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.json"),
              std::string::npos)
        << name;
    EXPECT_EQ(name.find('.'), name.size() - 5) << name;
  }
  // "Ünï" becomes "__" rather than one underscore per UTF-8 byte, so the name length follows what
  // a reader sees.
  EXPECT_EQ(lyrics_cache_file_name("v2_Ünï_x"), "v2__n__x.json");  // one "_" per character, not per byte
  // A 300-character key is cut to 96 characters before ".json" is added.
  EXPECT_EQ(lyrics_cache_file_name(std::string(300, 'a')), std::string(96, 'a') + ".json");
}

// The LRC text mixes header tags, CRLF endings, blank and text-less lines, malformed time tags and
// a line with no tag. Only three lines survive.
TEST(Lyrics, LrcLines) {
  const std::string lrc =
      "[ar:Someone]\n"
      "[ti:Song]\r\n"
      "[00:01.00]First\n"
      "\n"
      "[00:12.50]\n"
      "  [01:02.5]  Hello  \n"
      "[1:02:03]three parts\n"
      "[ab:cd]letters\n"
      "[-1:00]negative\n"
      "[00:1e3]exponent\n"
      "[00:05.00 no close\n"
      "plain line\n"
      "[99:75.25]Out of range but readable";
  // "[01:02.5]" gives 62.5 s after surrounding spaces are trimmed. "[99:75.25]" is kept as 99 * 60
  // + 75.25 = 6015.25 s even though 75 seconds is out of range. Three-part, lettered, negative,
  // exponent and unclosed tags are all dropped.
  EXPECT_EQ(parse_lrc(lrc), (std::vector<LyricLine>{{1.0, "First"}, {62.5, "Hello"}, {99 * 60 + 75.25, "Out of range but readable"}}));

  // Repeated lines with several time tags, and a global offset (positive: earlier).
  EXPECT_EQ(parse_lrc("[offset:+500]\n[00:10.00][00:30.00]Chorus\n[00:20.00]Verse\n[00:00.20]Intro"),
            (std::vector<LyricLine>{{0.0, "Intro"}, {9.5, "Chorus"}, {19.5, "Verse"}, {29.5, "Chorus"}}));
  // A negative offset moves lines later: -1000 ms turns 1 s into 2 s. In the positive case above,
  // 0.2 s minus 0.5 s stops at 0 rather than going negative, and lines come out sorted by time.
  EXPECT_EQ(parse_lrc("[offset:-1000]\n[00:01]A"), (std::vector<LyricLine>{{2.0, "A"}}));
  EXPECT_TRUE(parse_lrc("").empty());
  EXPECT_TRUE(parse_lrc("<html><body>not lrc</body></html>").empty());

  // Plain lyrics get no timing, so each non-blank line is placed 4 s after the previous one. Runs
  // of blank lines are skipped, not counted.
  EXPECT_EQ(plain_lyric_lines("One\n\n  Two  \r\n\n\nThree\n"),
            (std::vector<LyricLine>{{0, "One"}, {4, "Two"}, {8, "Three"}}));
}

TEST(Lyrics, LrclibRecordsAndScores) {
  const auto record = read_lrclib_record(
      R"({"trackName":"One More Time","artistName":7,"duration":"320","syncedLyrics":"[00:01]x","id":3})");
  // A field of the wrong type does not reject the whole record. Only that field reads as absent.
  ASSERT_TRUE(record);
  EXPECT_EQ(record->track_name, "One More Time");
  EXPECT_FALSE(record->artist_name);  // wrong types read as absent
  EXPECT_FALSE(record->duration);
  // HTML, an array, a bare string, empty input and an object with a duplicate key are all refused
  // as records.
  for (std::string_view body : {"<html>503</html>", "[1,2]", "\"text\"", "", "{\"a\":1,\"a\":2}"})
    EXPECT_FALSE(read_lrclib_record(body)) << body;
  EXPECT_FALSE(read_lrclib_search("{}"));
  // A search reply must be an array. Elements that are not objects are skipped, so one record is
  // left.
  EXPECT_EQ(read_lrclib_search(R"([1, {"trackName":"a"}, null])")->size(), 1u);

  // The wanted track is "One More Time" by "Daft Punk", 320 s long. Each row scores one candidate
  // record against it.
  const WantedTrack wanted{"One More Time", "Daft Punk", 320};
  struct Case {
    LrclibRecord record;
    int score;
  };
  const std::string lrc = "[00:01.00]line";
  // Synced lines score 50 and plain lyrics 15. A record with neither scores -1000, and "[bad]x"
  // does not count as synced. The row 45 s off in duration gets 4, and 46.5 s off gets nothing.
  for (const Case& c : std::initializer_list<Case>{
           {{"One More Time", "Daft Punk", 321, lrc, std::nullopt}, 50 + 35 + 30 + 20},
           {{"one more time (remix)", "daft punk & friends", 310, std::nullopt, "words"}, 15 + 22 + 18 + 12},
           {{"Other", "Else", 280, "[bad]x", "  "}, -1000},
           {{std::nullopt, std::nullopt, 365, lrc, std::nullopt}, 50 + 4},
           {{std::nullopt, std::nullopt, 366.5, lrc, std::nullopt}, 50},
       })
    EXPECT_EQ(lrclib_score(c.record, wanted), c.score) << c.record.track_name.value_or("-");
  // Without a known duration (4.9 s) the duration adds nothing.
  EXPECT_EQ(lrclib_score({"One More Time", std::nullopt, 4.9, lrc, std::nullopt}, {"One More Time", "", 4.9}), 85);

  // The best record wins, the later on a tie; 29 is not enough.
  const std::vector<LrclibRecord> records = {{"x", std::nullopt, std::nullopt, lrc, std::nullopt},
                                             {"One More Time", "Daft Punk", std::nullopt, std::nullopt, "a"},
                                             {"One More Time", "Daft Punk", std::nullopt, std::nullopt, "b"}};
  // Record 0 scores only its 50 for synced lines. Records 1 and 2 each match the title and artist
  // on top of plain lyrics, so they tie above it, and the later index, 2, is chosen.
  EXPECT_EQ(choose_lrclib_record(records, wanted), 2u);
  const LrclibRecord weak{"zzz", std::nullopt, std::nullopt, std::nullopt, "plain"};
  // "zzz" with plain lyrics scores 15, below the acceptance threshold, so no index is returned.
  EXPECT_FALSE(choose_lrclib_record({weak}, wanted));
  // 27, the highest a plain record can score without a matching name, is not enough.
  const LrclibRecord near{"zz", "zz", 340, std::nullopt, "p"};
  EXPECT_EQ(lrclib_score(near, {"One", "Two", 330}), 15 + 12);
  EXPECT_FALSE(choose_lrclib_record({near}, {"One", "Two", 330}));
  // An empty record list chooses nothing.
  EXPECT_FALSE(choose_lrclib_record({}, wanted));
}

TEST(Lyrics, LookupPlanFollowsWhatIsKnown) {
  // Each step is turned into its URL with an empty base, so the comparison sees only path and
  // query.
  const auto describe = [](const std::vector<LyricsStep>& steps) {
    std::vector<std::string> out;
    for (const LyricsStep& s : steps) out.push_back(service_url("", s.path, s.query));
    return out;
  };
  // A known duration is rounded (320.4 becomes 320). The plan tries exact lookups with and without
  // duration, then artist-plus-title and title-only searches, and finally the /v1 artist/title
  // path.
  EXPECT_EQ(describe(lyrics_lookup_plan(identify_track("One More Time", "Daft Punk"), 320.4)),
            (std::vector<std::string>{"/api/get?track_name=One%20More%20Time&artist_name=Daft%20Punk&duration=320",
                                      "/api/get?track_name=One%20More%20Time&artist_name=Daft%20Punk",
                                      "/api/search?q=Daft%20Punk%20One%20More%20Time",
                                      "/api/search?q=One%20More%20Time", "/v1/Daft%20Punk/One%20More%20Time"}));
  // 4.9 s is no known duration: both exact lookups are the same.
  const auto short_track = describe(lyrics_lookup_plan(identify_track("A", "B"), 4.9));
  // Comparing the first two steps only holds because an unknown duration drops the duration
  // parameter from the first exact lookup.
  EXPECT_EQ(short_track[0], short_track[1]);
  // Browser as artist: the title alone is searched.
  EXPECT_EQ(describe(lyrics_lookup_plan(identify_track("Lofi beats", "brOWSER"), 100)),
            (std::vector<std::string>{"/api/search?q=Lofi%20beats"}));
  // A name can neither add path segments nor be a dot segment.
  EXPECT_EQ(describe(lyrics_lookup_plan(identify_track("../x/y?z", ".."), 0)).back(),
            "/v1/%2E%2E/%2E%2E%2Fx%2Fy%3Fz");
}

TEST(Lyrics, RepliesPerStep) {
  const WantedTrack wanted{"Song", "Band", 200};
  // The steps carry empty queries because read_lyrics_reply only needs the step kind and the
  // wanted track here.
  const LyricsStep exact{LyricsStepKind::kExact, "/api/get", {}};
  const LyricsStep search{LyricsStepKind::kSearch, "/api/search", {}};
  const LyricsStep fallback{LyricsStepKind::kFallback, "/v1/Band/Song", {}};

  // Valid synced lyrics win over the plain text in the same record.
  auto found = read_lyrics_reply(exact, R"({"syncedLyrics":"[00:01]a\n[00:02]b","plainLyrics":"a\nb"})", wanted);
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->synced);
  EXPECT_EQ(found->lines.size(), 2u);
  // Unusable LRC falls back to the plain text of the same record; the exact lookup is not scored.
  found = read_lyrics_reply(exact, R"({"trackName":"zzz","syncedLyrics":"junk","plainLyrics":"a\n\nb"})", wanted);
  ASSERT_TRUE(found);
  EXPECT_FALSE(found->synced);
  // The plain text "a\n\nb" gives lines at 0 s and 4 s, as in plain_lyric_lines.
  EXPECT_EQ(found->lines, (std::vector<LyricLine>{{0, "a"}, {4, "b"}}));

  found = read_lyrics_reply(search, R"([{"trackName":"Song","artistName":"Band","syncedLyrics":"[00:03]yes"}])", wanted);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->lines, (std::vector<LyricLine>{{3, "yes"}}));
  // A search record must score well enough: a different title with plain lyrics is rejected.
  EXPECT_FALSE(read_lyrics_reply(search, R"([{"trackName":"Other","plainLyrics":"x"}])", wanted));

  // The fallback reply is an object with a "lyrics" string, read as plain text.
  found = read_lyrics_reply(fallback, R"({"lyrics":"x\r\ny"})", wanted);
  ASSERT_TRUE(found);
  EXPECT_FALSE(found->synced);
  // The fallback refuses HTML, a non-string "lyrics" field, whitespace-only text and an array.
  for (std::string_view bad : {"<html>Service down</html>", R"({"lyrics":5})", R"({"lyrics":"  \n "})", "[]"})
    EXPECT_FALSE(read_lyrics_reply(fallback, bad, wanted)) << bad;
}

TEST(Lyrics, CacheFileRoundTripAndCorruption) {
  const LyricsResult result{"A - B", true, {{1.5, "one"}, {3, "two \"quoted\""}}};
  // The dump shows the exact field names and order that cache files hold. The integer 3 is written
  // as 3.0 because times are doubles.
  EXPECT_EQ(to_json(result).dump(),
            R"({"track_key":"A - B","synced":true,"lines":[{"time_secs":1.5,"text":"one"},{"time_secs":3.0,"text":"two \"quoted\""}]})");
  EXPECT_EQ(read_lyrics_result(to_json(result).dump()).value(), result);
  // Truncated JSON, a non-object, and a wrong type in any field at any depth each reject the whole
  // cached result.
  for (std::string_view bad : {"", "{\"track_key\":\"A\",\"synced\":true,\"lines\":[", "[]",
                               R"({"track_key":1,"synced":true,"lines":[]})",
                               R"({"track_key":"A","synced":"yes","lines":[]})",
                               R"({"track_key":"A","synced":true,"lines":[{"time_secs":"1","text":"x"}]})"})
    EXPECT_FALSE(read_lyrics_result(bad)) << bad;
}

TEST(FloatingLyrics, PlacementSizeAndDockZone) {
  // Near the top-left corner the window stays at (8, 40) rather than following the point. With no
  // point it takes the default (220, 88).
  EXPECT_EQ(floating_lyrics_placement(ScreenPoint{100, 50}), (ScreenPoint{8, 40}));
  EXPECT_EQ(floating_lyrics_placement(ScreenPoint{1000, 300}), (ScreenPoint{805, 272}));
  EXPECT_EQ(floating_lyrics_placement(std::nullopt), (ScreenPoint{220, 88}));

  // The width is raised to at least 280 and the height lowered to at most 520. Fractions are cut
  // (500.7 becomes 500), and NaN or huge values end at 280 by 520.
  EXPECT_EQ(floating_lyrics_size(100, 1000), (WindowSize{280, 520}));
  EXPECT_EQ(floating_lyrics_size(500.7, 248), (WindowSize{500, 248}));
  EXPECT_EQ(floating_lyrics_size(std::nan(""), 1e300), (WindowSize{280, 520}));

  struct Case {
    ScreenPoint top_left;
    int screen_width;
    bool docks;
  };
  // On a 1920 screen the zone spans x from 525 to 1005 inclusive, with y up to 54. On a 640 screen
  // the upper x bound lands at 445, 45 past the centre, as it is 45 past 960 at 1920.
  for (const Case& c : std::initializer_list<Case>{{{1005, 54}, 1920, true},
                                                   {{1006, 54}, 1920, false},
                                                   {{765, 55}, 1920, false},
                                                   {{525, 0}, 1920, true},
                                                   {{524, 0}, 1920, false},
                                                   {{205, 10}, 640, true},  // centre taken as 400
                                                   {{446, 10}, 640, false}})
    EXPECT_EQ(in_snap_dock_zone(c.top_left, c.screen_width), c.docks) << c.top_left.x << "," << c.top_left.y;
}

}  // namespace
}  // namespace zivo
