// Media sessions against real MPRIS players: mpv with mpv-mpris playing tagged tracks made with
// sox, each test on a session bus of its own (the snapshot chooses among every player on its bus,
// and tests run side by side). Audio goes to mpv's null output, which keeps real time.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <sstream>

#include "../../support/file_text.h"
#include "../../support/child_process.h"
#include "../../support/private_bus.h"
#include "../../support/test_peers.h"
#include "app/media/media_feature.h"
#include "app/media/media_snapshots.h"
#include "core/common/base64.h"
#include "platform/linux/media_mpris.h"

namespace zivo {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::PrivateBus;
using test::program_on_path;
using test::wait_until;

// The mpv-mpris plugin; mpv loads it through --script so the player appears on the bus as an MPRIS
// player.
constexpr const char* kMprisScript = "/usr/lib/mpv-mpris/mpris.so";
// A 1 x 1 red PNG.
const std::string kCover(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00\x00"
    "\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x00\x03\x01\x01\x00\xc9\xfe\x92"
    "\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    69);

using test::write_file;

using test::read_file;

// Runs work on another thread and returns its result, or records a failure and returns nullopt if
// it takes longer than guard.
template <class F>
auto within(std::chrono::seconds guard, F&& work) -> std::optional<decltype(work())> {
  auto answer = std::async(std::launch::async, std::forward<F>(work));
  if (answer.wait_for(guard) != std::future_status::ready) {
    ADD_FAILURE() << "no answer within " << guard.count() << " s";
    answer.wait();  // a hang still ends the test run through CTest's time-out
    return std::nullopt;
  }
  return answer.get();
}

// Each test gets its own temporary folder, its own private session bus, a MediaSessions bound to
// that bus, and the players it starts.
class MprisSessions : public ::testing::Test {
 protected:
  void SetUp() override {
    const bool tools = program_on_path("mpv") && program_on_path("sox") && program_on_path("dbus-daemon") &&
                       std::filesystem::exists(kMprisScript);
    if (!tools) {
      if (test::running_in_ci()) FAIL() << "mpv, mpv-mpris, sox or dbus-daemon missing (scripts/bootstrap.sh)";
      GTEST_SKIP() << "mpv, mpv-mpris, sox or dbus-daemon missing";
    }
    std::random_device random;
    // A random folder name keeps tests that run side by side out of each other's files.
    folder_ = std::filesystem::temp_directory_path() / ("zivo-mpris-" + std::to_string(random()));
    std::filesystem::create_directories(folder_);
    bus_ = std::make_unique<PrivateBus>();
    ASSERT_TRUE(bus_->started());
    // The sessions talk only to this test's bus; no fetch function is given.
    sessions_ = make_mpris_media_sessions({.bus_address = bus_->address(), .fetch = nullptr});
  }

  // Players are stopped before the bus they use goes away; SIGCONT first, because a player paused
  // by SIGSTOP could not act on the signal that ends it.
  void TearDown() override {
    for (auto& player : players_) {
      if (player->started()) kill(player->pid(), SIGCONT);  // a frozen player must be able to end
    }
    players_.clear();
    bus_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // A 30-second tagged tone in its own folder (where a cover may go beside it).
  std::filesystem::path track(const std::string& folder, const std::string& title, const std::string& artist,
                              int hz = 440) {
    const auto dir = folder_ / folder;
    std::filesystem::create_directories(dir);
    const auto file = dir / (title + ".ogg");
    // sox's null input (-n) plus synth makes a 30 s sine at hz with volume 0.3, and the comments
    // become the TITLE, ARTIST and ALBUM tags the snapshot reads.
    ChildProcess sox({"sox", "-n", "--comment", "TITLE=" + title, "--add-comment", "ARTIST=" + artist, "--add-comment",
                      "ALBUM=Test Tones", file.string(), "synth", "30", "sine", std::to_string(hz), "vol", "0.3"});
    // wait_exit gives the exit status, and 0 means the file was written.
    EXPECT_EQ(sox.wait_exit(20s), 0) << "sox failed for " << file;
    return file;
  }

  ChildProcess& play(const std::vector<std::filesystem::path>& files, bool paused = false) {
    // --ao=null plays with no audio device, --keep-open=yes keeps the player on the bus after the
    // track ends, and --hr-seek=yes makes seeks exact enough for the 19.5 to 20.5 s check below.
    std::vector<std::string> argv = {"mpv",         "--no-config", std::string("--script=") + kMprisScript,
                                     "--no-video",  "--audio-display=no", "--ao=null", "--hr-seek=yes",
                                     "--keep-open=yes", "--no-terminal"};
    if (paused) argv.push_back("--pause");
    for (const auto& file : files) argv.push_back(file.string());
    // bus_->env() puts the player on this test's bus. The returned reference stays valid after
    // later pushes because each player is held by unique_ptr.
    players_.push_back(std::make_unique<ChildProcess>(argv, std::vector<std::string>{bus_->env()}));
    EXPECT_TRUE(players_.back()->started());
    return *players_.back();
  }

  MediaSnapshot snapshot(const std::optional<std::string>& preferred = std::nullopt, bool with_thumbnail = true) {
    return build_media_snapshot(sessions_.get(), preferred, system_media_clock(), with_thumbnail);
  }

  Status control(const std::string& action, std::optional<double> seek = std::nullopt,
                 const std::optional<std::string>& preferred = std::nullopt) {
    return send_media_request(sessions_.get(), preferred, action, seek);
  }

  // Polls snapshots until one satisfies `ready`; the last one is kept in `last_`.
  bool eventually(const std::function<bool(const MediaSnapshot&)>& ready,
                  const std::optional<std::string>& preferred = std::nullopt) {
    // Gives up after 15 s; last_ then holds the final snapshot, for the failure message.
    return wait_until(
        [&] {
          last_ = snapshot(preferred);
          return ready(last_);
        },
        15s);
  }

  static std::function<bool(const MediaSnapshot&)> showing(const std::string& title) {
    return [title](const MediaSnapshot& s) { return s.has_session && s.title == title; };
  }

  std::filesystem::path folder_;
  std::unique_ptr<PrivateBus> bus_;
  std::unique_ptr<MediaSessions> sessions_;
  std::vector<std::unique_ptr<ChildProcess>> players_;
  MediaSnapshot last_;
};

// With no player on the bus, control fails with the no-session text.
TEST_F(MprisSessions, NoPlayerGivesTheEmptySnapshotAndControlFindsNoSession) {
  EXPECT_EQ(snapshot(), empty_media_snapshot());
  const Status toggled = control("toggle");
  ASSERT_FALSE(toggled);
  EXPECT_EQ(toggled.error(), kNoMediaSessionText);
}

TEST_F(MprisSessions, APlayingTaggedTrackWithItsArtwork) {
  const auto file = track("album", "Sine One", "Zivo Tester");
  // A cover.png beside the track is the artwork the snapshot is expected to carry as a data URL.
  write_file(file.parent_path() / "cover.png", kCover);
  play({file});
  ASSERT_TRUE(eventually([](const MediaSnapshot& s) { return s.has_session && s.title == "Sine One" && s.is_playing; }))
      << to_json(last_).dump();
  EXPECT_EQ(last_.artist, "Zivo Tester");
  EXPECT_EQ(last_.album, "Test Tones");
  EXPECT_EQ(last_.source_app, "mpv");
  // The tone is 30 s long, so that is the expected duration.
  EXPECT_DOUBLE_EQ(last_.duration_secs, 30.0);
  EXPECT_GE(last_.position_secs, 0.0);
  EXPECT_LE(last_.position_secs, 30.0);
  EXPECT_EQ(last_.thumbnail_data_url, "data:image/png;base64," + base64_encode(kCover));
  EXPECT_EQ(last_.available_sessions, (std::vector<MediaSessionSummary>{{"mpv", "MPV", "", true}}));
  EXPECT_EQ(last_.locked_source, std::nullopt);
  // The loop's snapshots leave the art out.
  EXPECT_EQ(snapshot(std::nullopt, false).thumbnail_data_url, std::nullopt);
  // The position moves on while it plays (it is polled, not signalled).
  const double before = last_.position_secs;
  EXPECT_TRUE(eventually([&](const MediaSnapshot& s) { return s.position_secs >= before + 1.0; }));
}

TEST_F(MprisSessions, PlayPauseSeekNextAndPreviousReachThePlayer) {
  const auto one = track("list", "Sine One", "Zivo Tester");
  const auto two = track("list", "Sine Two", "Zivo Tester", 880);
  play({one, two});
  ASSERT_TRUE(eventually([](const MediaSnapshot& s) { return s.title == "Sine One" && s.is_playing; }));

  // Toggles twice, waiting each time, so both directions are checked against the player's real
  // state.
  ASSERT_TRUE(control("toggle"));
  ASSERT_TRUE(eventually([](const MediaSnapshot& s) { return s.has_session && !s.is_playing; }));
  ASSERT_TRUE(control("toggle"));
  ASSERT_TRUE(eventually([](const MediaSnapshot& s) { return s.is_playing; }));
  ASSERT_TRUE(control("pause"));
  ASSERT_TRUE(eventually([](const MediaSnapshot& s) { return s.has_session && !s.is_playing; }));

  // Seek values act as absolute positions: 20.0 lands near 20 s, and -5.0 lands at the start,
  // under 0.5 s.
  ASSERT_TRUE(control("seek", 20.0));
  ASSERT_TRUE(eventually([](const MediaSnapshot& s) { return s.position_secs > 19.5 && s.position_secs < 20.5; }))
      << last_.position_secs;
  ASSERT_TRUE(control("seek", -5.0));
  ASSERT_TRUE(eventually([](const MediaSnapshot& s) { return s.position_secs < 0.5; })) << last_.position_secs;
  ASSERT_TRUE(control("play"));
  ASSERT_TRUE(eventually([](const MediaSnapshot& s) { return s.is_playing; }));

  ASSERT_TRUE(control("next"));
  ASSERT_TRUE(eventually(showing("Sine Two"))) << to_json(last_).dump();
  ASSERT_TRUE(control("prev"));
  ASSERT_TRUE(eventually(showing("Sine One"))) << to_json(last_).dump();

  // Bad input answers soundly and the player carries on.
  EXPECT_TRUE(control("rewind"));
  EXPECT_TRUE(control("seek", std::nullopt));
  EXPECT_TRUE(control("seek", 1e12)) << "past the end: the player decides (MPRIS players ignore it)";
  // The player is still answering and its position stays within the track.
  EXPECT_TRUE(eventually([](const MediaSnapshot& s) { return s.has_session && s.position_secs <= s.duration_secs; }));
}

TEST_F(MprisSessions, TwoPlayersAndThePreferredSource) {
  // The paused one connects first, so it leads the bus order.
  play({track("a", "Sine One", "First Player")}, /*paused=*/true);
  ASSERT_TRUE(eventually(showing("Sine One")));
  play({track("b", "Sine Two", "Second Player", 660)});
  // The paused player is listed first and the playing one second; without a preference the playing
  // one is what the snapshot shows.
  ASSERT_TRUE(eventually([](const MediaSnapshot& s) { return s.available_sessions.size() == 2 && s.title == "Sine Two"; }))
      << "without a preference the playing one is shown: " << to_json(last_).dump();
  EXPECT_FALSE(last_.available_sessions[0].is_playing);
  EXPECT_TRUE(last_.available_sessions[1].is_playing);

  // Both are "mpv": the preferred source picks the first of them, in any letter case.
  const MediaSnapshot locked = snapshot(std::string("MPV"));
  EXPECT_EQ(locked.title, "Sine One");
  EXPECT_EQ(locked.locked_source, "MPV");
  // Transport follows the lock too: the first player starts.
  ASSERT_TRUE(control("play", std::nullopt, std::string("mpv")));
  ASSERT_TRUE(eventually([](const MediaSnapshot& s) { return s.available_sessions.size() == 2 && s.available_sessions[0].is_playing; }));

  // No player matches "spotify", yet a session is still shown and the lock is still reported.
  const MediaSnapshot elsewhere = snapshot(std::string("spotify"));
  EXPECT_TRUE(elsewhere.has_session) << "a preferred source that is not there blocks nothing";
  EXPECT_EQ(elsewhere.locked_source, "spotify");
}

TEST_F(MprisSessions, APlayerKilledMidSessionLeavesAnEmptySnapshot) {
  ChildProcess& player = play({track("k", "Sine One", "Zivo Tester")});
  ASSERT_TRUE(eventually(showing("Sine One")));
  // SIGKILL gives the player no chance to leave the bus cleanly; the snapshot must still notice it
  // is gone.
  kill(player.pid(), SIGKILL);
  player.wait_exit(5s);
  ASSERT_TRUE(eventually([](const MediaSnapshot& s) { return s.available_sessions.empty(); })) << to_json(last_).dump();
  // Once no session is left, the snapshot equals the empty one in every field.
  EXPECT_EQ(last_, empty_media_snapshot());
  const Status toggled = control("toggle");
  ASSERT_FALSE(toggled);
  EXPECT_EQ(toggled.error(), kNoMediaSessionText);
}

TEST_F(MprisSessions, APlayerThatStopsAnsweringHoldsUpNothingForLong) {
  ChildProcess& frozen = play({track("f", "Sine One", "Frozen Player")}, /*paused=*/true);
  ASSERT_TRUE(eventually(showing("Sine One")));
  // SIGSTOP freezes the player; its bus connection stays, so calls to it go unanswered.
  ASSERT_EQ(kill(frozen.pid(), SIGSTOP), 0);
  play({track("l", "Sine Two", "Live Player", 660)});

  // The first look waits out one call to the frozen player; the live one is shown all the same.
  const auto first = within(10s, [&] { return eventually(showing("Sine Two")); });
  ASSERT_TRUE(first && *first) << to_json(last_).dump();
  EXPECT_EQ(last_.available_sessions.size(), 2u);

  // The frozen player leads the bus order, so the lock sends to it: an answer, not a hang.
  const auto locked = within(10s, [&] { return control("toggle", std::nullopt, std::string("mpv")); });
  ASSERT_TRUE(locked);
  // The call returns in time with a failure, carrying the text for a player that does not answer.
  ASSERT_FALSE(*locked);
  EXPECT_EQ(locked->error(), kMediaPlayerSilentText);

  // Everything else goes on: the live player, the one playing, is paused through the usual choice.
  const auto paused = within(10s, [&] { return control("pause"); });
  ASSERT_TRUE(paused && *paused);
  const auto listed = within(10s, [&] {
    return eventually([](const MediaSnapshot& s) { return s.available_sessions.size() == 2 && !s.available_sessions[1].is_playing; });
  });
  EXPECT_TRUE(listed && *listed) << to_json(last_).dump();
}

TEST_F(MprisSessions, ArtThatIsHugeNotAnImageOrGoneLeavesOnlyTheThumbnailOut) {
  // One case per kind of bad art: its name, and the bytes written as cover.png.
  struct Case {
    const char* name;
    std::string cover;  // empty: a valid cover that is removed once the player named it
  };
  const Case cases[] = {
      {"huge", "\x89PNG\r\n\x1a\n" + std::string(600'000, 'x')},
      {"not an image", "root:x:0:0:root:/root:/bin/bash\n"},
      {"gone", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = track(c.name, std::string("Art ") + c.name, "Zivo Tester");
    // The "gone" case first writes the valid cover, so the player can name it before it is
    // removed.
    write_file(file.parent_path() / "cover.png", c.cover.empty() ? kCover : c.cover);
    play({file});
    ASSERT_TRUE(eventually(showing(std::string("Art ") + c.name)));
    if (c.cover.empty()) {
      ASSERT_TRUE(last_.thumbnail_data_url.has_value()) << "the cover is there at first";
      std::filesystem::remove(file.parent_path() / "cover.png");
      // A fresh snapshot after the removal must find no art.
      last_ = snapshot();
    }
    EXPECT_EQ(last_.thumbnail_data_url, std::nullopt);
    EXPECT_EQ(last_.artist, "Zivo Tester");
    EXPECT_TRUE(last_.is_playing);
    // Each case waits until its player has left, so the next case sees only its own player.
    players_.back()->stop();
    ASSERT_TRUE(eventually([](const MediaSnapshot& s) { return s.available_sessions.empty(); }));
  }
}

TEST_F(MprisSessions, MetadataOfTheWrongTypesOrAbsurdLengthReadsSoundly) {
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  const auto log = folder_ / "odd.log";
  // A Python helper registers as an MPRIS player with metadata of odd types and sizes; its output
  // goes to log, which is printed when a check fails.
  players_.push_back(std::make_unique<ChildProcess>(
      std::vector<std::string>{"/usr/bin/python3", std::string(ZIVO_TEST_HELPERS_DIR) + "/odd_mpris_player.py"},
      std::vector<std::string>{bus_->env()}, log));
  ASSERT_TRUE(eventually([](const MediaSnapshot& s) { return s.has_session; })) << read_file(log);
  EXPECT_EQ(last_.source_app, "oddplayer");
  EXPECT_EQ(last_.available_sessions, (std::vector<MediaSessionSummary>{{"oddplayer", "Oddplayer", "", true}}));
  EXPECT_EQ(last_.title, "") << "a number is no title";
  EXPECT_EQ(last_.artist, "Odd Artist") << "one text where a list belongs is still the artist";
  // The over-long album comes back cut to kMaxMediaTextBytes bytes.
  EXPECT_EQ(last_.album, std::string(kMaxMediaTextBytes, 'A'));
  EXPECT_EQ(last_.duration_secs, 0.0);
  EXPECT_EQ(last_.position_secs, 0.0);
  EXPECT_EQ(last_.thumbnail_data_url, std::nullopt);

  // Without a usable track id a seek goes through Seek, by the offset from the position (0 here).
  ASSERT_TRUE(control("seek", 12.0));
  ASSERT_TRUE(control("next"));
  // The test waits for "Next", the later call, to be logged before looking for the Seek line.
  EXPECT_TRUE(wait_until([&] { return read_file(log).find("Next") != std::string::npos; })) << read_file(log);
  EXPECT_NE(read_file(log).find("Seek 12000000"), std::string::npos) << read_file(log);
}

}  // namespace
}  // namespace zivo
