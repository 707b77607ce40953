// The status poll loop's media duty: its period, when it reads art, and when it sends.
#include "core/media/media_duty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zivo {
namespace {

// Default flags describe an awake notch with no lyrics window.
StatusLoopFlags awake() { return StatusLoopFlags{}; }
StatusLoopFlags asleep(bool lyrics = false) {
  StatusLoopFlags flags;
  flags.notch_asleep = true;
  flags.lyrics_window = lyrics;
  return flags;
}

// Each helper track has a live session, artist "Artist" and a 300 s length. Only the title, play
// state and position vary between calls.
MediaSnapshot track(const std::string& title, bool playing, double position) {
  MediaSnapshot snapshot;
  snapshot.has_session = true;
  snapshot.title = title;
  snapshot.artist = "Artist";
  snapshot.is_playing = playing;
  snapshot.position_secs = position;
  snapshot.duration_secs = 300;
  return snapshot;
}

// Runs the duty and counts the art reads.
struct Duty {
  // Memory carries over between runs. That is how later runs see what was last sent and which art
  // is cached.
  MediaDutyMemory memory;
  int art_reads = 0;

  // The art reader hands back a copy of the snapshot with an art URL built from the title. This
  // lets a test see which track's art went out and how often it was read.
  MediaDutyResult run(MediaSnapshot plain, const StatusLoopFlags& flags = awake()) {
    MediaSnapshot with_art = plain;
    with_art.thumbnail_data_url = "data:image/png;base64,art-of-" + plain.title;
    return media_duty_step(memory, flags, std::move(plain), [&] {
      ++art_reads;
      return with_art;
    });
  }
};

TEST(MediaDutyTiming, FastWhilePlayingWhereSomeoneSeesIt) {
  // The fast 900 ms period needs playback and a viewer, which is either the awake notch or an open
  // lyrics window. Otherwise the period is 3600 ms.
  EXPECT_EQ(media_duty_period_ms(true, awake()), 900);
  EXPECT_EQ(media_duty_period_ms(true, asleep(true)), 900);
  EXPECT_EQ(media_duty_period_ms(true, asleep(false)), 3600);
  EXPECT_EQ(media_duty_period_ms(false, awake()), 3600);
}

TEST(MediaDutyTiming, PlayingSendsAboutOncePerSecondAndPausedOnce) {
  Duty duty;
  int sent = 0;
  // 18 s of runs every 0.9 s while the track advances with them.
  for (int i = 0; i < 20; ++i) {
    // Positions step by 0.9 s, so sometimes two runs round to the same whole second. That is why
    // the count may fall short of 20 but not below 17.
    if (duty.run(track("Song", true, 10 + 0.9 * i)).sends()) ++sent;
  }
  EXPECT_GE(sent, 17);
  EXPECT_LE(sent, 20);
  sent = 0;
  for (int i = 0; i < 10; ++i) {
    // The paused position never changes, so only the first paused run differs from what was last
    // sent.
    if (duty.run(track("Song", false, 40.2)).sends()) ++sent;
  }
  EXPECT_EQ(sent, 1) << "the pause is sent once";
}

TEST(MediaDutyEmit, OnlySessionPlayStateTrackAndWholeSecondCount) {
  Duty duty;
  ASSERT_TRUE(duty.run(track("Song", true, 10.2)).sends()) << "nothing was sent before";
  // 10.2 and 10.4 both round to 10.
  EXPECT_FALSE(duty.run(track("Song", true, 10.4)).sends()) << "same whole second";
  MediaSnapshot other_album = track("Song", true, 9.6);
  other_album.album = "Live";
  other_album.duration_secs = 12;
  other_album.source_app = "vlc";
  other_album.available_sessions = {{"vlc", "VLC", "", true}};
  // 9.6 also rounds to 10. Album, length, source and session list changes do not add a send, so
  // the run is silent.
  EXPECT_FALSE(duty.run(other_album).sends()) << "album, length, source and sessions alone are not sent";
  EXPECT_TRUE(duty.run(track("Song", true, 10.6)).sends()) << "rounds to 11";
  EXPECT_TRUE(duty.run(track("Song", false, 10.6)).sends()) << "paused";
  EXPECT_TRUE(duty.run(track("Next", false, 10.6)).sends()) << "another track";
  // The empty snapshot differs from the last playing state once. A second empty run matches it.
  EXPECT_TRUE(duty.run(empty_media_snapshot()).sends()) << "the session went away";
  EXPECT_FALSE(duty.run(empty_media_snapshot()).sends());
}

TEST(MediaDutyEmit, ArtIsReadOncePerTrackAndReusedUntilTheSessionGoes) {
  Duty duty;
  MediaDutyResult first = duty.run(track("Song", true, 1));
  EXPECT_EQ(duty.art_reads, 1);
  EXPECT_EQ(first.snapshot.thumbnail_data_url, "data:image/png;base64,art-of-Song");
  MediaDutyResult again = duty.run(track("Song", true, 2));
  EXPECT_EQ(duty.art_reads, 1);
  EXPECT_EQ(again.snapshot.thumbnail_data_url, "data:image/png;base64,art-of-Song") << "the cached art goes out";
  // A new title reads art again.
  duty.run(track("Other", true, 0));
  EXPECT_EQ(duty.art_reads, 2);
  duty.run(empty_media_snapshot());
  // An empty session clears the cached track key and art.
  EXPECT_EQ(duty.memory.track_key, "");
  EXPECT_EQ(duty.memory.thumbnail, std::nullopt);
  duty.run(track("Other", true, 5));
  EXPECT_EQ(duty.art_reads, 3) << "a session that comes back reads its art again";
}

TEST(MediaDutyEmit, ASleepingNotchGetsNothingButTheLyricsWindowDoes) {
  Duty duty;
  // With the notch asleep and no lyrics window, nothing is sent and the art reader is not called.
  // media_playing is still reported for the loop.
  MediaDutyResult hidden = duty.run(track("Song", true, 3), asleep());
  EXPECT_TRUE(hidden.media_playing) << "a playing track keeps waking the notch";
  EXPECT_FALSE(hidden.sends());
  EXPECT_EQ(duty.art_reads, 0);
  EXPECT_FALSE(duty.memory.last_emitted.has_value());

  MediaDutyResult lyrics = duty.run(track("Song", true, 4), asleep(true));
  EXPECT_FALSE(lyrics.to_main);
  EXPECT_TRUE(lyrics.to_lyrics);

  // Flags with an awake notch and an open lyrics window route the same snapshot to both targets.
  MediaDutyResult both = duty.run(track("Song", true, 5), [] {
    StatusLoopFlags flags;
    flags.lyrics_window = true;
    return flags;
  }());
  EXPECT_TRUE(both.to_main);
  EXPECT_TRUE(both.to_lyrics);
}

TEST(MediaDutyEmit, ForgettingTheLastStateSendsItAgain) {
  Duty duty;
  ASSERT_TRUE(duty.run(track("Song", false, 3)).sends());
  ASSERT_FALSE(duty.run(track("Song", false, 3)).sends());
  duty.memory.last_emitted.reset();  // what the duty does when the notch wakes
  EXPECT_TRUE(duty.run(track("Song", false, 3)).sends());
}

TEST(MediaDutyEmit, PlayingNeedsASessionThatPlays) {
  Duty duty;
  MediaSnapshot listed_only;
  listed_only.is_playing = true;  // cannot happen from the builder, but the flag needs has_session too
  // is_playing alone does not count: media_playing also needs has_session. The last result is kept
  // in memory.media_playing.
  EXPECT_FALSE(duty.run(listed_only).media_playing);
  EXPECT_FALSE(duty.run(track("Song", false, 1)).media_playing);
  EXPECT_TRUE(duty.run(track("Song", true, 1)).media_playing);
  EXPECT_TRUE(duty.memory.media_playing);
}

}  // namespace
}  // namespace zivo
