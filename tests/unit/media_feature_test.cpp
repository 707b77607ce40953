// The media commands and the status poll loop's media duty through the application, on a
// scripted session source. The MPRIS adapter has its own tests against real players.
#include "app/media/media_feature.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <random>

#include "app/media/media_snapshots.h"
#include "app_platform_fakes.h"
#include "core/events/event_names.h"
#include "../support/file_text.h"

namespace zivo {
namespace {

// One scripted session. Optional facts left empty read as unavailable, and send_failure makes send
// return that text.
struct FakeSession {
  std::string source_app;
  bool playing = false;
  std::optional<MediaTimelineFacts> timeline;
  std::optional<MediaProperties> properties;
  std::optional<MediaArt> art;
  std::optional<std::string> send_failure;
};

// A scripted session source that records the requests it was sent.
class FakeMediaSessions : public MediaSessions {
 public:
  // Each list() call copies the sessions and current index under the mutex. Later edits need that
  // lock and only show in the next list.
  Result<std::unique_ptr<MediaSessionList>> list() override {
    std::lock_guard lock(mutex);
    ++lists;
    // A set manager_failure fails every listing with its text.
    if (manager_failure) return fail(*manager_failure);
    return std::unique_ptr<MediaSessionList>(std::make_unique<List>(*this, sessions, current));
  }

  std::vector<std::pair<std::size_t, MediaRequest>> sent() {
    std::lock_guard lock(mutex);
    return sent_;
  }

  std::mutex mutex;
  std::vector<FakeSession> sessions;
  std::optional<std::size_t> current;
  std::optional<std::string> manager_failure;
  int lists = 0;
  int art_reads = 0;

 private:
  class List : public MediaSessionList {
   public:
    List(FakeMediaSessions& owner, std::vector<FakeSession> sessions, std::optional<std::size_t> current)
        : owner_(owner), sessions_(std::move(sessions)), current_(current) {}
    std::size_t size() const override { return sessions_.size(); }
    std::string source_app(std::size_t i) override { return sessions_.at(i).source_app; }
    bool is_playing(std::size_t i) override { return sessions_.at(i).playing; }
    std::optional<std::size_t> current() override { return current_; }
    std::optional<MediaTimelineFacts> timeline(std::size_t i) override { return sessions_.at(i).timeline; }
    std::optional<MediaProperties> properties(std::size_t i) override { return sessions_.at(i).properties; }
    // Art reads are counted on the owner under its mutex. That lets tests check that art is read
    // once per track.
    std::optional<MediaArt> thumbnail(std::size_t i) override {
      std::lock_guard lock(owner_.mutex);
      ++owner_.art_reads;
      return sessions_.at(i).art;
    }
    Status send(std::size_t i, const MediaRequest& request) override {
      // A failing session returns before recording, so sent() holds only accepted requests.
      if (sessions_.at(i).send_failure) return fail(*sessions_.at(i).send_failure);
      std::lock_guard lock(owner_.mutex);
      owner_.sent_.push_back({i, request});
      return ok_status();
    }

   private:
    FakeMediaSessions& owner_;
    std::vector<FakeSession> sessions_;
    std::optional<std::size_t> current_;
  };

  std::vector<std::pair<std::size_t, MediaRequest>> sent_;
};

// kNow is a fixed instant in media clock ticks, so loop tests do not depend on the real clock.
constexpr std::int64_t kNow = kUnixEpochTicks + 1'700'000'000LL * kTicksPerSecond;

// Reported two seconds before `now`; the app's own commands use the system clock.
FakeSession playing_song(std::int64_t now = system_media_clock()) {
  // The timeline reports 30 s into a 200 s track, stamped two seconds before `now`.
  return {"Spotify.exe", true, MediaTimelineFacts{30 * kTicksPerSecond, 200 * kTicksPerSecond, now - 2 * kTicksPerSecond},
          MediaProperties{"Midnight City", "M83", "Hurry Up"}, MediaArt{"PNGDATA", "image/png"}, std::nullopt};
}

// The timestamp is 0 and the session is paused, so the position is used as reported.
FakeSession paused_browser() {
  return {"Chrome", false, MediaTimelineFacts{5 * kTicksPerSecond, 60 * kTicksPerSecond, 0},
          MediaProperties{"Video", "Channel", ""}, std::nullopt, std::nullopt};
}

class MediaCommands : public ::testing::Test {
 protected:
  // Each test gets its own fresh folder for app paths, removed afterwards. The fake session source
  // is plugged into the platform.
  MediaCommands()
      : folder_(test::fresh_folder("zivo-media-test-")),
        app_(shell_, platform(), app_paths(folder_), default_state()) {}
  ~MediaCommands() override { std::filesystem::remove_all(folder_); }

  AppPlatform platform() {
    AppPlatform p{launcher_, memory_, startup_entry_};
    p.media_sessions = &sessions_;
    return p;
  }

  Result<Json> call(std::string_view cmd, const Json& args = Json()) { return test::call_command(app_, shell_, cmd, args); }

  std::vector<test::RecordingShell::Delivery> media_events() {
    std::vector<test::RecordingShell::Delivery> found;
    for (auto& delivery : shell_.deliveries()) {
      if (delivery.message.find("\"zivo://media\"") != std::string::npos) found.push_back(delivery);
    }
    return found;
  }

  std::filesystem::path folder_;
  test::WindowShell shell_;
  test::RecordingLauncher launcher_;
  test::CountingMemory memory_;
  test::MemoryStartupEntry startup_entry_;
  FakeMediaSessions sessions_;
  App app_;
};

TEST_F(MediaCommands, SnapshotDescribesThePlayingSessionWithItsArt) {
  // The current session is the paused browser, yet the snapshot describes the playing session.
  sessions_.sessions = {paused_browser(), playing_song()};
  sessions_.current = 0;
  auto snapshot = call("get_media_snapshot");
  ASSERT_TRUE(snapshot) << snapshot.error();
  const Json& s = snapshot.value();
  EXPECT_EQ(s["has_session"], true);
  EXPECT_EQ(s["title"], "Midnight City");
  EXPECT_EQ(s["artist"], "M83");
  EXPECT_EQ(s["album"], "Hurry Up");
  EXPECT_EQ(s["source_app"], "Spotify.exe");
  EXPECT_EQ(s["is_playing"], true);
  // The reported 30 s plus at least two seconds of playback gives 32 or more.
  EXPECT_GE(s["position_secs"].get<double>(), 32.0) << "extrapolated from a report two seconds old";
  EXPECT_EQ(s["duration_secs"], 200.0);
  EXPECT_EQ(s["thumbnail_data_url"], "data:image/png;base64,UE5HREFUQQ==");
  // Labels drop an ".exe" suffix ("Spotify.exe" becomes "Spotify"). Titles in the session list are
  // empty here.
  EXPECT_EQ(s["available_sessions"].dump(),
            R"([{"source_app":"Chrome","label":"Chrome","title":"","is_playing":false},)"
            R"({"source_app":"Spotify.exe","label":"Spotify","title":"","is_playing":true}])");
  EXPECT_TRUE(s["locked_source"].is_null());
}

TEST_F(MediaCommands, SnapshotNeverFails) {
  sessions_.manager_failure = "The service is not running. (0x80070426)";
  auto unavailable = call("get_media_snapshot");
  ASSERT_TRUE(unavailable);
  // A failing session manager yields the empty snapshot, not an error.
  EXPECT_EQ(unavailable.value(), to_json(empty_media_snapshot()));

  // Sessions without an id are skipped; one whose reads fail (it closed meanwhile) reads as empty.
  sessions_.manager_failure.reset();
  FakeSession gone{"vlc.exe", true, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  FakeSession no_id{"", true, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  sessions_.sessions = {no_id, gone};
  auto listed = call("get_media_snapshot");
  ASSERT_TRUE(listed);
  // The only session with a source is "vlc.exe", and all its reads are empty, so has_session is
  // false. It is still listed with the label "VLC" and position 0.
  EXPECT_EQ(listed.value()["has_session"], false);
  ASSERT_EQ(listed.value()["available_sessions"].size(), 1u);
  EXPECT_EQ(listed.value()["available_sessions"][0]["label"], "VLC");
  EXPECT_EQ(listed.value()["position_secs"], 0.0);
}

TEST_F(MediaCommands, ArtThatIsTooLargeLeavesOnlyTheThumbnailOut) {
  FakeSession song = playing_song();
  // At 512000 bytes the art is dropped, but the rest of the snapshot is kept.
  song.art = MediaArt{std::string(512'000, 'x'), "image/jpeg"};
  sessions_.sessions = {song};
  auto snapshot = call("get_media_snapshot");
  ASSERT_TRUE(snapshot);
  EXPECT_TRUE(snapshot.value()["thumbnail_data_url"].is_null());
  EXPECT_EQ(snapshot.value()["title"], "Midnight City");
}

TEST_F(MediaCommands, PreferredSourceSteersTheSnapshotAndIsSentToEveryWindow) {
  sessions_.sessions = {paused_browser(), playing_song()};
  // The name is trimmed and its case kept for the lock. Matching ignores case, so the paused
  // Chrome session is chosen over the playing one.
  auto locked = call("set_preferred_media_source", Json{{"sourceApp", "  CHROME "}});
  ASSERT_TRUE(locked) << locked.error();
  EXPECT_EQ(locked.value()["source_app"], "Chrome");
  EXPECT_EQ(locked.value()["locked_source"], "CHROME");
  const auto events = media_events();
  ASSERT_EQ(events.size(), 1u);
  // The change is sent once, to the "*" label, which reaches every window.
  EXPECT_EQ(events[0].label, "*");

  // An application that has since closed: the usual choice, and the lock is still reported.
  sessions_.sessions = {playing_song()};
  auto stale = call("get_media_snapshot");
  EXPECT_EQ(stale.value()["source_app"], "Spotify.exe");
  EXPECT_EQ(stale.value()["locked_source"], "CHROME");

  // A blank or null sourceApp clears the lock.
  auto cleared = call("set_preferred_media_source", Json{{"sourceApp", " "}});
  ASSERT_TRUE(cleared);
  EXPECT_TRUE(cleared.value()["locked_source"].is_null());
  auto null_clears = call("set_preferred_media_source", Json{{"sourceApp", nullptr}});
  EXPECT_TRUE(null_clears.value()["locked_source"].is_null());
}

TEST_F(MediaCommands, ControlGoesToTheCurrentSessionOrTheLockedOne) {
  sessions_.sessions = {paused_browser(), playing_song()};
  sessions_.current = 0;
  // With no lock, the toggle goes to current index 0. After "spotify.EXE" is locked, the seeks go
  // to index 1.
  ASSERT_TRUE(call("control_media", Json{{"action", "toggle"}}));
  ASSERT_TRUE(call("set_preferred_media_source", Json{{"sourceApp", "spotify.EXE"}}));
  ASSERT_TRUE(call("control_media", Json{{"action", "seek"}, {"seekSecs", -5}}));
  ASSERT_TRUE(call("control_media", Json{{"action", "seek"}, {"seekSecs", 1e300}}));
  const auto sent = sessions_.sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], (std::pair<std::size_t, MediaRequest>{0, {MediaAction::kToggle}}));
  // The -5 s seek is sent as position 0. 1e300 s saturates at the largest int64 tick value.
  EXPECT_EQ(sent[1], (std::pair<std::size_t, MediaRequest>{1, {MediaAction::kSeek, 0}}));
  EXPECT_EQ(sent[2].second.position_ticks, std::numeric_limits<std::int64_t>::max());
}

TEST_F(MediaCommands, BadActionsDoNothingAndFailuresCarryThePlatformsText) {
  sessions_.sessions = {playing_song()};
  sessions_.current = 0;
  // An unknown action and a null seek both succeed without sending anything.
  EXPECT_TRUE(call("control_media", Json{{"action", "rewind"}}));
  EXPECT_TRUE(call("control_media", Json{{"action", "seek"}, {"seekSecs", nullptr}}));
  EXPECT_TRUE(sessions_.sent().empty());

  // Only a non-number, non-null seekSecs is refused, with a message that names the argument.
  auto wrong_type = call("control_media", Json{{"action", "seek"}, {"seekSecs", "10"}});
  ASSERT_FALSE(wrong_type);
  EXPECT_EQ(wrong_type.error(), "control_media: argument `seekSecs` must be a number or null");

  // The platform's failure text is returned unchanged as the command error.
  sessions_.sessions[0].send_failure = "Access is denied. (0x80070005)";
  auto refused = call("control_media", Json{{"action", "next"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Access is denied. (0x80070005)");

  sessions_.sessions.clear();
  sessions_.current.reset();
  auto none = call("control_media", Json{{"action", "toggle"}});
  ASSERT_FALSE(none);
  // With no sessions and no current index, the fixed no-session text is returned.
  EXPECT_EQ(none.error(), kNoMediaSessionText);

  sessions_.manager_failure = "Class not registered (0x80040154)";
  auto unavailable = call("control_media", Json{{"action", "toggle"}});
  ASSERT_FALSE(unavailable);
  EXPECT_EQ(unavailable.error(), "Class not registered (0x80040154)");
}

TEST(MediaStatusDuty, PlayingKeepsTheNotchAwakeSpeedsTheLoopAndSendsToMain) {
  test::RecordingShell shell;
  EventBus bus(shell);
  AppState state(default_state());
  FakeMediaSessions sessions;
  sessions.sessions = {playing_song(kNow)};
  StatusPollLoop loop(state);
  // The builder uses kNow and no lock. with_thumbnail lets the duty skip the art read when art is
  // already cached.
  auto duty = std::make_shared<MediaStatusDuty>(state, bus, [&](bool with_thumbnail) {
    return build_media_snapshot(&sessions, std::nullopt, kNow, with_thumbnail);
  });
  loop.add_duty(duty);

  // Quiet: 1 s ticks, and the duty's first 3.6 s period ends in the fourth iteration.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(loop.step(), 1000);
  EXPECT_TRUE(shell.deliveries().empty());
  // Once music plays in an awake notch, the loop shortens its delay and sends to "main" only.
  EXPECT_EQ(loop.step(), 180) << "music plays in an awake notch";
  EXPECT_TRUE(state.media_playing);
  auto sent = shell.deliveries();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].label, "main");
  // The message includes the art as a data URL.
  EXPECT_NE(sent[0].message.find("\"thumbnail_data_url\":\"data:image/png;base64,UE5HREFUQQ==\""), std::string::npos);
  EXPECT_TRUE(duty->emitted_once());

  // The same state again sends nothing; the art is not read again.
  for (int i = 0; i < 10; ++i) loop.step();
  EXPECT_EQ(shell.deliveries().size(), 1u);
  EXPECT_EQ(sessions.art_reads, 1);

  // Asleep: nothing is sent, yet the flag follows the music. Waking sends the state again.
  state.notch_asleep = true;
  {
    // The lock is needed because List copies the sessions under this mutex.
    std::lock_guard lock(sessions.mutex);
    sessions.sessions[0].playing = false;
  }
  for (int i = 0; i < 5; ++i) loop.step();
  // While asleep, media_playing still turns false, but nothing is sent.
  EXPECT_FALSE(state.media_playing);
  EXPECT_EQ(shell.deliveries().size(), 1u);
  state.notch_asleep = false;
  for (int i = 0; i < 5; ++i) loop.step();
  // Waking makes the duty forget the last sent state. The paused state goes out again, even though
  // it was never sent to main before.
  ASSERT_EQ(shell.deliveries().size(), 2u);
  EXPECT_NE(shell.deliveries()[1].message.find("\"is_playing\":false"), std::string::npos);
}

TEST(MediaStatusDuty, NoSessionSourceSendsTheEmptySnapshotOnce) {
  test::RecordingShell shell;
  EventBus bus(shell);
  AppState state(default_state());
  StatusPollLoop loop(state);
  // A null session source builds the empty snapshot. Twelve steps cover several 3.6 s periods, yet
  // it is sent only once.
  loop.add_duty(std::make_shared<MediaStatusDuty>(state, bus, [](bool with_thumbnail) {
    return build_media_snapshot(nullptr, std::nullopt, kNow, with_thumbnail);
  }));
  for (int i = 0; i < 12; ++i) loop.step();
  const auto sent = shell.deliveries();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].message.find("\"has_session\":false"), std::string::npos);
  EXPECT_FALSE(state.media_playing);
}

}  // namespace
}  // namespace zivo
