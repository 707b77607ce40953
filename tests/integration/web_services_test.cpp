// The HttpClient and Sha256 adapters and the weather, calendar and update commands against the
// loopback stand-ins of their services (scripts/fake-services.sh). Runs on Linux (libcurl, OpenSSL)
// and under Wine (WinHTTP, BCrypt).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <sstream>
#include <thread>

#include "../support/file_text.h"
#include "../support/fake_services.h"
#include "../unit/app_platform_fakes.h"
#include "app/app.h"
#include "core/updater/updater.h"
#include "ports/environment.h"
#include "ports/http_client.h"
#include "ports/sha256.h"

namespace zivo {
namespace {

using namespace std::chrono_literals;

using test::read_file;

// Hashes the bytes with the platform's Sha256 adapter and returns the digest as lowercase hex.
std::string sha256_hex(std::string_view bytes) {
  auto digest = make_sha256();
  digest->update(bytes);
  return hex_lower(digest->finish());
}

class WebServices : public ::testing::Test {
 protected:
  // Fills env_ with the fake services' addresses, or skips or fails the test as
  // ZIVO_REQUIRE_FAKE_SERVICES decides.
  void SetUp() override { ZIVO_REQUIRE_FAKE_SERVICES(env_); }

  // These are the base addresses from the env file. `path` is appended as given, so it must begin
  // with a slash.
  std::string http(std::string_view path) const { return env_.at("ZIVO_FAKE_HTTP") + std::string(path); }
  std::string https(std::string_view path) const { return env_.at("ZIVO_FAKE_HTTPS") + std::string(path); }

  // Every request gets a test user agent and a 10-second timeout unless a test overrides them.
  WebRequest request(std::string url) const {
    WebRequest r;
    r.url = std::move(url);
    r.user_agent = "ZivoTest/1";
    r.timeout = 10s;
    return r;
  }
  HttpResult<WebResponse> get(std::string url) { return client_->get(request(std::move(url))); }
  std::string body_of(std::string path) {
    auto r = get(http(path));
    // A failed fetch records a test failure and yields an empty body, so callers carry on with "".
    EXPECT_TRUE(r) << path << ": " << r.error().text;
    return r ? r.value().body : std::string();
  }
  // Asks the fake service's control route how many requests `path` has received, and parses the
  // answer as an int.
  int requests_to(std::string_view path) { return std::stoi(body_of("/_control/count?path=" + std::string(path))); }

  std::map<std::string, std::string> env_;
  // Made with the fixture. WebCommands hands it to App as a raw pointer, so App must be destroyed
  // first, which TearDown does.
  std::unique_ptr<HttpClient> client_ = make_system_http_client();
};

TEST_F(WebServices, ClientReadsABodyWithItsHead) {
  auto reply = get(http("/v1/search?name=Fakeville"));
  ASSERT_TRUE(reply) << reply.error().text;
  EXPECT_EQ(reply.value().head.status, 200);
  EXPECT_EQ(reply.value().head.content_length, reply.value().body.size());
  EXPECT_NE(reply.value().body.find("\"Fakeville\""), std::string::npos);
  auto missing = get(http("/status/404"));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing.value().head.status, 404);
}

TEST_F(WebServices, ClientFailuresHaveTheirKinds) {
  struct Case {
    std::string url;
    std::uint64_t limit;
    std::chrono::milliseconds timeout;
    HttpErrorKind kind;
  };
  // One case per error kind. Both kTooLarge cases use a 100 KiB limit: one response states a
  // length over it, the other has no stated length and runs over while being read. The kConnect
  // case targets port 1 on loopback.
  const std::vector<Case> cases = {
      {http("/updates/Zivo.exe"), 100 * 1024, 10s, HttpErrorKind::kTooLarge},            // stated length too long
      {http("/updates/no-length/Zivo.exe"), 100 * 1024, 10s, HttpErrorKind::kTooLarge},  // found while reading
      {http("/updates/truncated/Zivo.exe"), 1 << 20, 10s, HttpErrorKind::kTruncated},
      {http("/updates/loop"), 1 << 20, 10s, HttpErrorKind::kTooManyRedirects},
      {https("/v1/search?name=Fakeville"), 1 << 20, 10s, HttpErrorKind::kTls},
      {http("/updates/slow/Zivo.exe?delay=0.3"), 1 << 20, 1500ms, HttpErrorKind::kTimeout},
      {"http://127.0.0.1:1/", 1 << 20, 10s, HttpErrorKind::kConnect},
      {"ftp://127.0.0.1/x", 1 << 20, 10s, HttpErrorKind::kBadAddress},
  };
  for (const Case& c : cases) {
    WebRequest r = request(c.url);
    r.max_body_bytes = c.limit;
    r.timeout = c.timeout;
    const auto started = std::chrono::steady_clock::now();
    auto reply = client_->get(r);
    ASSERT_FALSE(reply) << c.url;
    EXPECT_EQ(reply.error().kind, c.kind) << c.url << ": " << reply.error().text;
    // For kConnect the text is not compared. Every other kind must give exactly http_error_text
    // for its request.
    if (c.kind != HttpErrorKind::kConnect) {
      EXPECT_EQ(reply.error().text, http_error_text(c.kind, r)) << c.url;
    }
    // Each failure must arrive within its own timeout plus three seconds, so a hang shows up as a
    // test failure.
    EXPECT_LT(std::chrono::steady_clock::now() - started, c.timeout + 3s) << c.url;
  }
}

TEST_F(WebServices, ClientStopsWhenCancelled) {
  std::atomic<bool> cancel{false};
  // A slow download with a 60-second timeout. Only the cancel flag, set after 400 ms, can end it
  // within the 5 seconds checked below.
  WebRequest r = request(http("/updates/slow/Zivo.exe?delay=0.3"));
  r.timeout = 60s;
  r.cancel = &cancel;
  std::thread stopper([&] {
    std::this_thread::sleep_for(400ms);
    cancel = true;
  });
  const auto started = std::chrono::steady_clock::now();
  auto reply = client_->get(r);
  // The stopper is joined before the checks, so the flag has been written whatever the result.
  stopper.join();
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, HttpErrorKind::kAborted);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST_F(WebServices, Sha256OfKnownInputs) {
  // Standard SHA-256 digests of the empty input and of "abc". The second input is fed as "a" then
  // "bc" to check that separate updates join up.
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  auto split = make_sha256();
  split->update("a");
  split->update("bc");
  EXPECT_EQ(hex_lower(split->finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Installs record what they were handed; the test program itself is never touched.
class RecordingSelfUpdate : public SelfUpdate {
 public:
  explicit RecordingSelfUpdate(std::filesystem::path exe) : exe_(std::move(exe)) {}
  // The path given at construction is reported as the running program, so the test binary itself
  // is never named.
  Result<std::filesystem::path> executable() override { return exe_; }
  // Every install kind and path is accepted. The download, verify and hand-over steps alone decide
  // the outcome.
  Status can_install(UpdateKind, const std::filesystem::path&) override { return ok_status(); }
  // Both hand-over routes keep the staged file's bytes, so a test can hash what would have been
  // installed.
  Status start_installer(const std::filesystem::path& staged) override {
    handed = read_file(staged);
    return ok_status();
  }
  Status swap_in(const std::filesystem::path& staged, const std::filesystem::path& target,
                 const std::filesystem::path&) override {
    handed = read_file(staged);
    swapped_target = target;
    return ok_status();
  }
  std::filesystem::path exe_;
  std::optional<std::string> handed;
  std::optional<std::filesystem::path> swapped_target;
};

class WebCommands : public WebServices {
 protected:
  void SetUp() override {
    WebServices::SetUp();
    // If WebServices::SetUp skipped or failed, env_ lacks the addresses. Returning here leaves
    // folder_ empty, which TearDown checks.
    if (IsSkipped() || HasFatalFailure()) return;
    // The weather service addresses go into the environment before App is built, so App talks to
    // the fake services.
    set_environment("ZIVO_GEOCODING_URL", env_.at("ZIVO_GEOCODING_URL"));
    set_environment("ZIVO_FORECAST_URL", env_.at("ZIVO_FORECAST_URL"));
    folder_ = test::fresh_folder("zivo-web-test-");
    self_update_ = std::make_unique<RecordingSelfUpdate>(folder_ / "app" / "Zivo.exe");
    AppPlatform platform{launcher_, memory_, startup_entry_};
    platform.http = client_.get();
    platform.self_update = self_update_.get();
    // App runs against the recording shell, the fixture's HTTP client and the recording
    // self-update.
    app_ = std::make_unique<App>(shell_, platform, app_paths(folder_), default_state());
  }
  void TearDown() override {
    app_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  Result<Json> call(std::string_view cmd, const Json& args) {
    // The promise is shared so that on_call may copy the callback and still settle the one future.
    auto promise = std::make_shared<std::promise<Result<Json>>>();
    auto answer = promise->get_future();
    // While waiting, work posted to shell_ is drained every 2 ms, since the answer may depend on
    // that work running.
    app_->on_call("main", cmd, args, std::nullopt, [promise](Result<Json> result) { promise->set_value(std::move(result)); });
    while (answer.wait_for(2ms) != std::future_status::ready) shell_.run_posted();
    return answer.get();
  }
  std::string error_of(std::string_view cmd, const Json& args) {
    auto r = call(cmd, args);
    EXPECT_FALSE(r) << cmd << " " << args.dump();
    // A success records a failure and returns "", so an exact error comparison fails as well.
    return r ? std::string() : r.error();
  }
  std::vector<std::pair<std::string, int>> progress() const {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& d : shell_.deliveries()) {
      const Json message = Json::parse(d.message);
      if (message.value("event", "") == "zivo://update-progress")
        out.emplace_back(message["payload"]["stage"].get<std::string>(), message["payload"]["percent"].get<int>());
    }
    return out;
  }
  // Where a download is staged. The failure tests check that nothing is left here.
  std::filesystem::path staged() const { return folder_ / "updates" / "Zivo_new.exe"; }

  std::filesystem::path folder_;
  test::RecordingShell shell_;
  test::RecordingLauncher launcher_;
  test::CountingMemory memory_;
  test::MemoryStartupEntry startup_entry_;
  std::unique_ptr<RecordingSelfUpdate> self_update_;
  std::unique_ptr<App> app_;
};

TEST_F(WebCommands, WeatherForTheFakeCityAndItsCache) {
  const int before = requests_to("/v1/search");
  // The city is trimmed and its case normalized: "  fakeville " comes back as "Fakeville".
  auto snapshot = call("get_weather", {{"city", "  fakeville "}, {"unit", "C"}});
  ASSERT_TRUE(snapshot) << snapshot.error();
  EXPECT_EQ(snapshot.value()["city"], "Fakeville");
  EXPECT_EQ(snapshot.value()["country"], "Testland");
  EXPECT_EQ(snapshot.value()["temp"], 31.4);
  EXPECT_EQ(snapshot.value()["humidity"], 63);
  EXPECT_EQ(snapshot.value()["condition"], "Partly Cloudy");
  EXPECT_EQ(snapshot.value()["hourly"].dump(),
            R"([{"hour_label":"00:00","temp":26.1,"icon":"sun"},{"hour_label":"04:00","temp":25.0,"icon":"cloud-sun"},)"
            R"({"hour_label":"08:00","temp":28.4,"icon":"cloud-sun"},{"hour_label":"12:00","temp":32.9,"icon":"cloud-sun"}])");
  // Exactly one geocoding request so far.
  EXPECT_EQ(requests_to("/v1/search"), before + 1);
  // The same city in other spelling comes from the cache.
  ASSERT_TRUE(call("get_weather", {{"city", "FakeVille"}, {"unit", "C"}}));
  // Still one request: "FakeVille" was served from the cache.
  EXPECT_EQ(requests_to("/v1/search"), before + 1);
  auto fahrenheit = call("get_weather", {{"city", "Fakeville"}, {"unit", "F"}});
  ASSERT_TRUE(fahrenheit);
  EXPECT_EQ(fahrenheit.value()["unit"], "F");
  // 31.4 °C is 31.4 * 9 / 5 + 32 = 88.52 °F, within 0.01 of 88.5.
  EXPECT_NEAR(fahrenheit.value()["temp"].get<double>(), 88.5, 0.01);
}

TEST_F(WebCommands, WeatherFailures) {
  // The not-found message names the trimmed city.
  EXPECT_EQ(error_of("get_weather", {{"city", " Atlantis "}, {"unit", "C"}}), "City 'Atlantis' not found");
  EXPECT_EQ(error_of("get_weather", {{"city", "Hugetown"}, {"unit", "C"}}), "Weather lookup failed: Response exceeds the 1 MB limit");
  EXPECT_EQ(error_of("get_weather", {{"city", "Badtypes"}, {"unit", "C"}}),
            "Invalid geocoding response: `results[0].latitude` must be a number");
  // For the error page only the message prefix is fixed.
  EXPECT_TRUE(error_of("get_weather", {{"city", "errorpage"}, {"unit", "C"}}).starts_with("Invalid geocoding response: "));
  EXPECT_FALSE(call("get_weather", {{"city", "Fakeville"}}));  // the unit is required
}

TEST_F(WebCommands, CalendarFeedByDay) {
  auto events = call("fetch_ics_calendar", {{"url", http("/calendar/team.ics")}});
  ASSERT_TRUE(events) << events.error();
  std::vector<std::string> titles;
  for (const Json& e : events.value()) titles.push_back(e["time_hm"].get<std::string>() + " " + e["title"].get<std::string>());
  // Events come back in this order. The folded title arrives as one unbroken line.
  EXPECT_EQ(titles, (std::vector<std::string>{"09:30 Team stand-up", "12:15 Lunch, team room 4", "All day Release freeze (all day)",
                                              "16:00 Design review with a very long title that the server folded over three lines because it is long"}));
  EXPECT_EQ(events.value()[0]["id"], "ics-standup-0001@zivo.test");
  EXPECT_EQ(events.value()[2]["id"].get<std::string>().substr(0, 4), "ics-");

  auto malformed = call("fetch_ics_calendar", {{"url", http("/calendar/malformed.ics")}});
  ASSERT_TRUE(malformed) << malformed.error();
  ASSERT_EQ(malformed.value().size(), 1u);
  // The malformed feed still yields exactly one event, titled by its second opening.
  EXPECT_EQ(malformed.value()[0]["title"], "Second opening wins");

  auto many = call("fetch_ics_calendar", {{"url", http("/calendar/many.ics")}});
  ASSERT_TRUE(many);
  EXPECT_EQ(many.value().size(), 250u);
  auto long_line = call("fetch_ics_calendar", {{"url", http("/calendar/long-line.ics")}});
  ASSERT_TRUE(long_line);
  // A 1 MiB title comes through whole.
  EXPECT_EQ(long_line.value()[0]["title"].get<std::string>().size(), 1024u * 1024u);
}

TEST_F(WebCommands, CalendarFailures) {
  // Each calendar failure has a message of its own. Transport failures append the HttpClient's
  // text after a calendar-specific prefix.
  EXPECT_EQ(error_of("fetch_ics_calendar", {{"url", http("/calendar/absent.ics")}}), "Calendar server returned HTTP 404 Not Found");
  EXPECT_EQ(error_of("fetch_ics_calendar", {{"url", http("/calendar/huge.ics")}}), "Calendar feed exceeds 5 MB limit");
  EXPECT_EQ(error_of("fetch_ics_calendar", {{"url", http("/calendar/page.html")}}),
            "URL did not return a valid iCal (.ics) calendar feed");
  EXPECT_EQ(error_of("fetch_ics_calendar", {{"url", https("/calendar/team.ics")}}),
            "Failed to reach calendar feed: TLS certificate could not be verified");
  EXPECT_EQ(error_of("fetch_ics_calendar", {{"url", http("/updates/truncated/Zivo.exe")}}),
            "Failed to read calendar response: Response ended before its stated length");
  // Only the https, http and webcal schemes are accepted.
  EXPECT_EQ(error_of("fetch_ics_calendar", {{"url", "ftp://127.0.0.1/x.ics"}}), "URL must start with https://, http://, or webcal://");
}

TEST_F(WebCommands, UpdateChecks) {
  // The fake's payload route returns the 64-character digest that the install tests pass as
  // sha256.
  ASSERT_EQ(body_of("/_control/payload").size(), 64u);  // the built-in payload
  // Both feed formats must give the same answer.
  for (std::string_view feed : {"/updates/latest.json", "/updates/github.json"}) {
    auto result = call("check_for_updates", {{"feedUrl", http(feed)}});
    ASSERT_TRUE(result) << feed << ": " << result.error();
    EXPECT_EQ(result.value()["current_version"], "1.0.28");
    EXPECT_EQ(result.value()["latest_version"], "1.0.99");
    EXPECT_EQ(result.value()["update_available"], true);
    EXPECT_EQ(result.value()["download_url"], http("/updates/Zivo.exe"));
    EXPECT_EQ(result.value()["sha256"].get<std::string>().size(), 64u);
  }
  EXPECT_EQ(error_of("check_for_updates", {{"feedUrl", http("/status/500")}}), "Update server returned HTTP 500 Internal Server Error");
  EXPECT_EQ(error_of("check_for_updates", {{"feedUrl", http("/updates/huge.json")}}), "Response exceeds the 1 MB limit");
  EXPECT_EQ(error_of("check_for_updates", {{"feedUrl", http("/calendar/team.ics")}}),
            "Feed response did not match latest.json or GitHub Releases JSON schema");
  // A plain-http feed at this host is refused, while the loopback http feeds above are accepted.
  EXPECT_EQ(error_of("check_for_updates", {{"feedUrl", "http://localhost.example.org/latest.json"}}), "Update feed URL must use https://");
}

TEST_F(WebCommands, AVerifiedDownloadIsHandedOverWithProgressAndTheAppQuits) {
  const std::string digest = body_of("/_control/payload");
  // The download is requested with the payload's own digest, so verification passes.
  auto installed = call("install_update", {{"downloadUrl", http("/updates/Zivo.exe")}, {"sha256", digest}});
  ASSERT_TRUE(installed) << installed.error();
  ASSERT_TRUE(self_update_->handed);
  EXPECT_EQ(sha256_hex(*self_update_->handed), digest);
  // The swap_in route was taken, with the reported executable as its target.
  EXPECT_EQ(self_update_->swapped_target, folder_ / "app" / "Zivo.exe");
  const auto steps = progress();
  // At least four steps, so the three indices counted from the end stay in range.
  ASSERT_GE(steps.size(), 4u);
  EXPECT_EQ(steps.front(), (std::pair<std::string, int>{"downloading", 5}));
  EXPECT_EQ(steps[steps.size() - 3], (std::pair<std::string, int>{"downloading", 85}));
  EXPECT_EQ(steps[steps.size() - 2], (std::pair<std::string, int>{"verifying", 94}));
  EXPECT_EQ(steps.back(), (std::pair<std::string, int>{"installing", 99}));
  // The quit that follows a successful install is posted to the shell. Running the posted work
  // sets exit code 0.
  shell_.run_posted();
  EXPECT_EQ(shell_.exit_code(), 0);
}

TEST_F(WebCommands, AnUnverifiedDownloadIsNeverHandedOverAndLeavesNothing) {
  const std::string digest = body_of("/_control/payload");
  struct Case {
    std::string path;
    std::string error;
  };
  // Each case fails at a different stage: the checksum, a short body, redirects and the HTTP
  // status.
  for (const Case& c : std::initializer_list<Case>{
           {"/updates/tampered/Zivo.exe", "SHA-256 checksum mismatch; aborted update"},
           {"/updates/truncated/Zivo.exe", "Response ended before its stated length"},
           {"/updates/loop", "Too many redirects (more than 5)"},
           {"/status/404", "Download failed with HTTP 404 Not Found"},
       }) {
    EXPECT_EQ(error_of("install_update", {{"downloadUrl", http(c.path)}, {"sha256", digest}}), c.error) << c.path;
    // After each failure no staged file remains.
    EXPECT_FALSE(std::filesystem::exists(staged())) << c.path;
  }
  EXPECT_FALSE(self_update_->handed);
  shell_.run_posted();
  // No quit was posted, so no exit code is set.
  EXPECT_FALSE(shell_.exit_code());
}

TEST_F(WebCommands, WithoutADigestNothingIsDownloaded) {
  const int before = requests_to("/updates/Zivo.exe");
  // Null, empty and whitespace-only digests are each refused before any request goes out.
  for (const Json& digest : {Json(), Json(""), Json("   ")}) {
    EXPECT_EQ(error_of("install_update", {{"downloadUrl", http("/updates/Zivo.exe")}, {"sha256", digest}}),
              "Update has no SHA-256 checksum to verify the download; refused to install it");
  }
  // The request count is unchanged, so nothing was downloaded.
  EXPECT_EQ(requests_to("/updates/Zivo.exe"), before);
  EXPECT_TRUE(progress().empty());
}

TEST_F(WebCommands, ADownloadWithoutStatedLengthReportsOnlyTheFixedSteps) {
  const std::string digest = body_of("/_control/payload");
  ASSERT_TRUE(call("install_update", {{"downloadUrl", http("/updates/no-length/Zivo.exe")}, {"sha256", digest}}));
  // With no stated length there are no percentages between 5 and 94, only the fixed steps.
  EXPECT_EQ(progress(), (std::vector<std::pair<std::string, int>>{{"downloading", 5}, {"verifying", 94}, {"installing", 99}}));
}

}  // namespace
}  // namespace zivo
