// get_synced_lyrics through the app against the loopback stand-ins of LRCLIB and the fallback
// lyrics service (scripts/fake-services.sh), with a real cache folder. Runs on Linux and under Wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <sstream>

#include "../support/file_text.h"
#include "../support/fake_services.h"
#include "../unit/app_platform_fakes.h"
#include "app/app.h"
#include "core/lyrics/lyrics.h"
#include "ports/environment.h"
#include "ports/http_client.h"

namespace zivo {
namespace {

// Nothing listens on port 1: every request fails at once, as with the services down.
constexpr std::string_view kNowhere = "http://127.0.0.1:1";

using test::read_file;

// Each test gets a fresh folder and an App over it. start can rebuild the App on the same folder
// with other service addresses, so cache files written before survive the change.
class LyricsLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    ZIVO_REQUIRE_FAKE_SERVICES(env_);
    std::random_device random;
    // A random number in the name keeps concurrent runs from sharing a folder.
    folder_ = std::filesystem::temp_directory_path() / ("zivo-lyrics-test-" + std::to_string(random()));
    std::filesystem::create_directories(folder_);
    start(env_.at("ZIVO_LRCLIB_URL"), env_.at("ZIVO_LYRICS_FALLBACK_URL"));
  }
  void TearDown() override {
    // The App is destroyed before its folder is removed.
    app_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // A new app on the same folder, its services at these addresses.
  void start(std::string_view lrclib, std::string_view fallback) {
    // The old App goes first; the addresses are set in the environment before the new App is
    // constructed.
    app_.reset();
    set_environment("ZIVO_LRCLIB_URL", std::string(lrclib));
    set_environment("ZIVO_LYRICS_FALLBACK_URL", std::string(fallback));
    AppPlatform platform{launcher_, memory_, startup_entry_};
    platform.http = client_.get();
    app_ = std::make_unique<App>(shell_, platform, app_paths(folder_), default_state());
  }

  // The promise is shared so the callback can hold it until the answer arrives. The caller waits
  // on the returned future.
  std::future<Result<Json>> begin(std::string_view cmd, const Json& args) {
    auto promise = std::make_shared<std::promise<Result<Json>>>();
    auto answer = promise->get_future();
    app_->on_call("main", cmd, args, std::nullopt, [promise](Result<Json> result) { promise->set_value(std::move(result)); });
    return answer;
  }
  // Runs posted shell tasks every 2 ms until the answer is ready, since completing the call may
  // depend on work posted back to the loop.
  Result<Json> finish(std::future<Result<Json>>& answer) {
    while (answer.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) shell_.run_posted();
    return answer.get();
  }
  Json lyrics(std::string_view title, std::string_view artist, double duration = 0) {
    auto answer = begin("get_synced_lyrics", {{"title", title}, {"artist", artist}, {"durationSecs", duration}});
    auto result = finish(answer);
    EXPECT_TRUE(result) << (result ? "" : result.error());
    // On error, returns an empty Json after the failed expectation, so later checks fail rather
    // than crash.
    return result ? result.value() : Json();
  }
  static std::vector<std::string> texts(const Json& result) {
    std::vector<std::string> out;
    for (const Json& line : result["lines"]) out.push_back(line["text"].get<std::string>());
    return out;
  }
  std::filesystem::path cache() const { return folder_ / "lyrics_cache"; }
  // Returns file names only, and is empty when the cache folder does not exist yet.
  std::vector<std::string> cache_files() const {
    std::vector<std::string> names;
    if (!std::filesystem::exists(cache())) return names;
    for (const auto& entry : std::filesystem::directory_iterator(cache())) names.push_back(entry.path().filename().string());
    return names;
  }

  std::map<std::string, std::string> env_;
  std::filesystem::path folder_;
  test::RecordingShell shell_;
  test::RecordingLauncher launcher_;
  test::CountingMemory memory_;
  test::MemoryStartupEntry startup_entry_;
  std::unique_ptr<HttpClient> client_ = make_system_http_client();
  std::unique_ptr<App> app_;
};

TEST_F(LyricsLookup, ExactHitIsCachedAndServedWithTheServicesDown) {
  const Json found = lyrics("Daft Punk - One More Time (Official Video)", "DaftPunkVEVO", 320);
  // track_key is the artist, " - ", then the title, exactly as given.
  EXPECT_EQ(found["track_key"], "DaftPunkVEVO - Daft Punk - One More Time (Official Video)");
  EXPECT_EQ(found["synced"], true);
  EXPECT_EQ(texts(found), (std::vector<std::string>{"One more time", "We're gonna celebrate",
                                                    "Oh yeah, all right, don't stop the dancing", "One more time"}));
  EXPECT_EQ(found["lines"][3]["time_secs"], 62.5);
  EXPECT_EQ(cache_files(), (std::vector<std::string>{"v2_Daft_Punk_One_More_Time.json"}));
  EXPECT_EQ(read_file(cache() / "v2_Daft_Punk_One_More_Time.json"), found.dump());

  // With both services unreachable, the answer must come from the cache file written above and
  // equal the first one.
  start(kNowhere, kNowhere);
  EXPECT_EQ(lyrics("Daft Punk - One More Time (Official Video)", "DaftPunkVEVO", 320), found);
  // Another spelling of the same track has the same cache key.
  EXPECT_EQ(texts(lyrics("One More Time", "Daft Punk - Topic")), texts(found));
}

TEST_F(LyricsLookup, SearchThenFallbackThenNothing) {
  const Json searched = lyrics("Search Only", "Some Band", 201);
  EXPECT_EQ(searched["synced"], true);
  EXPECT_EQ(texts(searched), (std::vector<std::string>{"Found by search", "Second line"}));

  const Json plain = lyrics("Plain Only", "Fallback Band", 0);
  EXPECT_EQ(plain["synced"], false);
  EXPECT_EQ(plain["lines"].dump(), R"([{"time_secs":0.0,"text":"First plain line"},{"time_secs":4.0,"text":"Second plain line"}])");

  // Too big, HTML instead of JSON, wrong types: each only moves the lookup on, and nothing is cached.
  for (const auto& [title, artist] : std::vector<std::pair<std::string, std::string>>{
           {"Huge Song", "Big Band"}, {"Html Song", "Web Band"}, {"Wrong Types", "Json Band"}, {"Unknown", "Nobody"}}) {
    const Json none = lyrics(title, artist, 180);
    EXPECT_EQ(none["track_key"], artist + " - " + title);
    EXPECT_EQ(none["synced"], false);
    EXPECT_TRUE(none["lines"].empty()) << title;
  }
  // Only the search hit and the plain fallback hit were cached, giving two files.
  EXPECT_EQ(cache_files().size(), 2u);
}

TEST_F(LyricsLookup, EveryServiceDownIsNoLyricsNotAnError) {
  start(kNowhere, kNowhere);
  const Json none = lyrics("One More Time", "Daft Punk", 320);
  EXPECT_EQ(none.dump(), R"({"track_key":"Daft Punk - One More Time","synced":false,"lines":[]})");
  EXPECT_TRUE(cache_files().empty());
}

TEST_F(LyricsLookup, CorruptCacheIsAMissAndIsReplaced) {
  std::filesystem::create_directories(cache());
  const auto file = cache() / "v2_Daft_Punk_One_More_Time.json";
  // One entry is truncated JSON; the other has lines as an object rather than an array. Each is a
  // miss, and its file is overwritten with the fresh answer.
  for (std::string_view corrupt : {"{\"track_key\":\"x\",\"synced\":tr", "{\"track_key\":\"x\",\"synced\":true,\"lines\":{}}"}) {
    std::ofstream(file, std::ios::binary) << corrupt;
    const Json found = lyrics("One More Time", "Daft Punk", 320);
    EXPECT_EQ(found["lines"].size(), 4u);
    EXPECT_EQ(read_file(file), found.dump());
  }
}

TEST_F(LyricsLookup, PathCharactersStayInsideTheCacheFolder) {
  // The fake fallback service has lyrics for this name, so the lookup succeeds and writes its file.
  const Json found = lyrics("../passwd", "../../escape");
  ASSERT_EQ(texts(found), (std::vector<std::string>{"Escaped?"}));
  // The dots and slashes of "../../escape" and "../passwd" come out as underscores, so the name
  // stays a plain file name.
  EXPECT_EQ(cache_files(), (std::vector<std::string>{"v2_______escape____passwd.json"}));
  // Every entry must sit directly in folder_ or in the cache folder.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_))
    EXPECT_TRUE(entry.path().parent_path() == folder_ || entry.path().parent_path() == cache()) << entry.path();
}

TEST_F(LyricsLookup, ASlowServiceNeverHoldsTheEventLoop) {
  auto slow = begin("get_synced_lyrics", {{"title", "Slow Song"}, {"artist", "Slow Band"}, {"durationSecs", 0}});
  // A loop command answers while the lookup waits for its five-second reply.
  auto quick = begin("get_app_version", Json::object());
  while (quick.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) shell_.run_posted();
  EXPECT_TRUE(quick.get());
  // The slow lookup is still waiting when the quick command has answered.
  EXPECT_EQ(slow.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  const auto result = finish(slow);
  ASSERT_TRUE(result);
  EXPECT_EQ(texts(result.value()), (std::vector<std::string>{"Worth the wait"}));
}

}  // namespace
}  // namespace zivo
