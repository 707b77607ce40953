// The browser host over real loopback sockets, with a small stand-in application behind it.
#include "host/browser/browser_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <random>

#include "../support/http_test_client.h"
#include "host/browser/page_files.h"

namespace zivo {
namespace {

using namespace std::chrono_literals;
using test::Client;
using test::HttpReply;

// --- a stand-in application -----------------------------------------------------------------------

class FakeApp : public PageBridge {
 public:
  // Keeps a reference to the shell so on_setup can create windows in it. In the fixture host_ is
  // declared before app_, so the host is built first and destroyed last.
  explicit FakeApp(Shell& shell) : shell_(shell) {}

  // Records "label cmd" for each call the host hands on, even one that is never answered. It then
  // dispatches on the command: "echo" replies at once on the calling thread, "later" replies from
  // a detached thread after 20 ms, "never" keeps the reply, and anything else replies with a
  // failure whose text the page sees verbatim, e.g. "unknown command: nope".
  void on_call(std::string_view label, std::string_view cmd, const Json& args, const std::optional<CallOrder>&,
               zivo::Reply reply) override {
    {
      // The lock covers only the record and is released before dispatch. The "never" branch takes
      // the same non-recursive mutex again, which would deadlock if this lock were still held.
      std::lock_guard lock(mutex_);
      calls_.push_back(std::string(label) + " " + std::string(cmd));
    }
    if (cmd == "echo") {
      reply(args);
    } else if (cmd == "later") {
      // The thread outlives this call, so it captures reply and args by value rather than by
      // reference.
      std::thread([reply, args] {
        std::this_thread::sleep_for(20ms);
        reply(args);
      }).detach();
    } else if (cmd == "never") {
      // Holds the reply like a command stuck on a slow peer.
      std::lock_guard lock(mutex_);
      // Held replies are never invoked. The quit test relies on this to check that a call still
      // waiting ends with its connection closed and no answer.
      held_.push_back(std::move(reply));
    } else {
      // The failure text becomes the "error" field of the call's answer.
      reply(fail("unknown command: " + std::string(cmd)));
    }
  }

  // The payload is stored as compact dump() text, so a test expects {"t":1} with no spaces.
  void on_emit(std::string_view label, std::string_view event, const Json& payload) override {
    std::lock_guard lock(mutex_);
    emits_.push_back(std::string(label) + " " + std::string(event) + " " + payload.dump());
  }

  // range.value_or marks an absent Range header as "no range", so a test can tell it from an empty
  // one.
  MediaResponse on_media_request(std::string_view path, std::optional<std::string_view> range) override {
    {
      std::lock_guard lock(mutex_);
      media_.push_back(std::string(path) + " | " + std::string(range.value_or("no range")));
    }
    // This 404 carries a body on purpose. The media test checks that the page receives an empty
    // body, so the host does not pass the app's text through.
    if (path == "/missing.png") return MediaResponse{404, {}, "not for the page"};
    // Every other path gets the same fixed partial answer with its own Content-Length. The media
    // test uses it to check that the host adds no second Content-Length.
    return MediaResponse{206,
                         {{"Content-Type", "video/mp4"}, {"Content-Range", "bytes 0-3/10"}, {"Content-Length", "4"}},
                         "abcd"};
  }

  // Runs on the thread that calls run, and the loop test compares that thread with its own. With
  // setup_failure_ set it returns before creating windows and before set_up_ is fulfilled. The
  // fixture never sets it, because its SetUp waits on set_up_.
  Status on_setup() override {
    setup_thread_ = std::this_thread::get_id();
    if (setup_failure_) return fail(*setup_failure_);
    // main is created without a visible field and taskbar with visible false. The window tests
    // read this state back through debug/windows.
    EXPECT_TRUE(shell_.create_window({.label = "main", .url = "index.html", .title = "Zivo", .width = 780, .height = 300}));
    EXPECT_TRUE(shell_.create_window({.label = "taskbar",
                                      .url = "index.html?window=taskbar",
                                      .title = "Zivo Taskbar",
                                      .width = 1280,
                                      .height = 72,
                                      .visible = false}));
    // Fulfilled last, so the fixture's SetUp wakes only once both windows exist. A promise can be
    // set once, which matches one on_setup per run.
    set_up_.set_value();
    return ok_status();
  }

  // Records the thread and sets the flag that the tests read after run returns. exited_ is atomic
  // because the loop thread writes it and the test thread reads it.
  void on_exit() override {
    exit_thread_ = std::this_thread::get_id();
    exited_ = true;
  }

  // A fixed value that the host's debug route must report under "app".
  Json debug_snapshot() override { return {{"hit_box", {322, 0, 136, 24}}}; }

  // Each accessor copies the list under the lock, so the caller gets a stable snapshot while host
  // threads keep appending.
  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<std::string> emits() {
    std::lock_guard lock(mutex_);
    return emits_;
  }
  std::vector<std::string> media() {
    std::lock_guard lock(mutex_);
    return media_;
  }

  // Fulfilled by on_setup. The fixture waits on its future before any test starts sending
  // requests.
  std::promise<void> set_up_;
  std::thread::id setup_thread_, exit_thread_;
  // When set, on_setup fails with this text and creates no windows.
  std::optional<std::string> setup_failure_;  // set: on_setup fails with it
  std::atomic<bool> exited_{false};

 private:
  Shell& shell_;
  std::mutex mutex_;
  std::vector<std::string> calls_, emits_, media_;
  // Replies kept by the "never" command. They live until the app is destroyed.
  std::vector<zivo::Reply> held_;
};

// Adds a random_device number to the name so that separate runs do not share a folder.
// create_directories does not fail when the folder already exists.
std::filesystem::path fresh_folder(std::string_view name) {
  std::random_device random;
  auto folder = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(random()));
  std::filesystem::create_directories(folder);
  return folder;
}

// Creates the parent folders first. Binary mode writes the text byte for byte with no newline
// translation, and no error is checked.
void write(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The head starts directly with <title>. That lets a test look for the host script inserted as the
// first child of <head>, right before <title>.
constexpr std::string_view kIndex =
    "<!doctype html>\n<html lang=\"en\">\n<head><title>Zivo</title>"
    "<script type=\"module\" src=\"./assets/app.js\"></script></head>\n<body></body>\n</html>\n";

// kTestHooks becomes the host's test_hooks option. The two aliases below give one fixture without
// the test routes and one with them.
template <bool kTestHooks>
class BrowserHostFixture : public ::testing::Test {
 protected:
  // root_ already holds a fresh folder here, because host_'s initializer ran fresh_page_dir before
  // this body. secret.txt sits beside the page folder, not inside it, and serves as the target for
  // the path-escape tests.
  BrowserHostFixture() {
    write(root_ / "page" / "index.html", kIndex);
    write(root_ / "page" / "assets" / "app.js", "console.log('zivo');");
    write(root_ / "secret.txt", "top secret");
  }

  // A test that already quit and joined the loop leaves loop_ unjoinable, so this only stops runs
  // that are still going. The folder is removed after the loop has ended.
  ~BrowserHostFixture() override {
    if (loop_.joinable()) {
      host_.quit(0);
      loop_.join();
    }
    std::filesystem::remove_all(root_);
  }

  void SetUp() override {
    auto started = host_.start();
    ASSERT_TRUE(started) << started.error();
    const std::string url = host_.page_url();
    token_ = url.substr(url.find('/', 7) + 1, 32);
    // run blocks until quit, so it gets its own thread. The wait that follows holds the test until
    // on_setup has created the windows.
    loop_ = std::thread([this] { exit_code_ = host_.run(app_); });
    app_.set_up_.get_future().wait();
  }

  std::string host_header() const { return "127.0.0.1:" + std::to_string(host_.port()); }
  // Builds "/TOKEN/route". at("") gives the token's root, "/TOKEN/".
  std::string at(std::string_view route) const { return "/" + token_ + "/" + std::string(route); }

  // Opens a new connection for each request. extra holds whole header lines, each ending in CRLF,
  // placed before the blank line.
  HttpReply get(const std::string& target, const std::string& extra = "") {
    Client client(host_.port());
    client.send("GET " + target + " HTTP/1.1\r\nHost: " + host_header() + "\r\n" + extra + "\r\n");
    return client.read_reply();
  }

  // extra is placed before Content-Length, so it too must end in CRLF.
  HttpReply post(const std::string& target, std::string_view body, const std::string& extra = "") {
    Client client(host_.port());
    client.send("POST " + target + " HTTP/1.1\r\nHost: " + host_header() + "\r\nContent-Type: application/json\r\n" +
                extra + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body));
    return client.read_reply();
  }

  // Opens an event stream and waits for its head, after which the host delivers to it.
  std::unique_ptr<Client> open_events(std::string_view label) {
    // Only the head is read, and the client stays open. Events arrive later and are read with
    // read_until.
    auto client = std::make_unique<Client>(host_.port());
    client->send("GET " + at("bridge/events?label=" + std::string(label)) + " HTTP/1.1\r\nHost: " + host_header() +
                 "\r\n\r\n");
    const HttpReply head = client->read_head();
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("Content-Type"), "text/event-stream");
    return client;
  }

  template <class Work>
  void on_loop(Work work) {
    // Posts work to the host's loop and blocks until it has run. That is why the lambda may
    // capture by reference, and why a test sees the window changes before its next step.
    std::promise<void> done;
    host_.post([&] {
      work();
      done.set_value();
    });
    done.get_future().wait();
  }

  // Json::parse throws if the body is not JSON, which fails the test.
  Json debug_windows() {
    const HttpReply reply = get(at("debug/windows"));
    EXPECT_EQ(reply.status, 200);
    return Json::parse(reply.body);
  }

  // Must be declared before host_. host_'s initializer calls fresh_page_dir, which assigns to
  // root_, and that needs root_ already constructed.
  std::filesystem::path root_;
  // Built with the page folder that fresh_page_dir makes, before the constructor body writes the
  // page files into it.
  BrowserHost host_{BrowserHostOptions{.page_dir = fresh_page_dir(), .test_hooks = kTestHooks}};
  // Declared after host_ because it holds a reference to the host as its shell.
  FakeApp app_{host_};
  std::thread loop_;
  // Stays -1 until run returns on loop_.
  int exit_code_ = -1;
  std::string token_;

 private:
  // The page folder must exist before the host is built; root_ is filled in the body.
  std::filesystem::path fresh_page_dir() {
    // Assigns root_ as a side effect and returns its page subfolder for the host's options.
    root_ = fresh_folder("zivo-browser-host");
    return root_ / "page";
  }
};

using BrowserHostTest = BrowserHostFixture<false>;
using BrowserHostTestHooks = BrowserHostFixture<true>;

// Each refused request gets 403 with an empty body and reaches no command. The cases cover a token
// shortened to 31 characters, a token given only in the query, an HTTP/1.0 request with no Host
// header, and an Origin of "null". The requests at the end show that the localhost name and a
// localhost Origin on the right port are accepted.
TEST_F(BrowserHostTest, RefusesRequestsWithoutTheTokenOrFromAForeignHostOrOrigin) {
  const std::string port = std::to_string(host_.port());
  struct Case {
    std::string name, request;
  };
  const std::string call_body = R"({"id": 1, "cmd": "echo"})";
  // Gives the POST cases a complete body, so they are refused for their head and not for a short
  // body.
  const std::string post_tail = "Content-Length: " + std::to_string(call_body.size()) + "\r\n\r\n" + call_body;
  const Case cases[] = {
      {"no token", "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n\r\n"},
      {"wrong token", "GET /" + std::string(32, '0') + "/index.html HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n\r\n"},
      {"token prefix", "GET /" + token_.substr(0, 31) + "/index.html HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n\r\n"},
      {"token in the query", "GET /index.html?" + token_ + " HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n\r\n"},
      {"foreign host", "GET " + at("index.html") + " HTTP/1.1\r\nHost: evil.example:" + port + "\r\n\r\n"},
      {"other port", "GET " + at("index.html") + " HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n"},
      {"no host", "GET " + at("index.html") + " HTTP/1.0\r\n\r\n"},
      {"call without token", "POST /bridge/call HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n" + post_tail},
      {"call from a foreign origin", "POST " + at("bridge/call") + " HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                                         "\r\nOrigin: http://evil.example\r\n" + post_tail},
      {"call from an opaque origin",
       "POST " + at("bridge/call") + " HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nOrigin: null\r\n" + post_tail},
  };
  // Each case uses a connection of its own, so one refusal cannot affect the next case.
  for (const auto& c : cases) {
    Client client(host_.port());
    client.send(c.request);
    const HttpReply reply = client.read_reply();
    EXPECT_EQ(reply.status, 403) << c.name;
    EXPECT_EQ(reply.body, "") << c.name;
  }
  EXPECT_TRUE(app_.calls().empty());

  // The correct token and Host still give the page, so the refusals above came from the cases
  // themselves.
  EXPECT_EQ(get(at("index.html")).status, 200);
  Client by_name(host_.port());
  by_name.send("GET " + at("index.html") + " HTTP/1.1\r\nHost: localhost:" + port + "\r\n\r\n");
  EXPECT_EQ(by_name.read_reply().status, 200);
  EXPECT_EQ(post(at("bridge/call"), call_body, "Origin: http://localhost:" + port + "\r\n").status, 200);
}

TEST_F(BrowserHostTest, ServesTheIndexWithTheHostScriptFirstInItsHeadAndThePolicy) {
  // The bare token root "" serves the index, and a query does not change which file is served.
  // Each of the three routes gets the injected script, the page policy, no-store caching and the
  // HTML type.
  for (const std::string route : {"index.html", "", "index.html?window=taskbar"}) {
    const HttpReply page = get(at(route));
    ASSERT_EQ(page.status, 200) << route;
    EXPECT_NE(page.body.find("<head><script src=\"./zivo-host.js\"></script><title>"), std::string::npos) << page.body;
    EXPECT_EQ(page.header("Content-Security-Policy"), browser_page_policy());
    EXPECT_EQ(page.header("Cache-Control"), "no-store");
    EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
  }
  // The policy admits scripts only from the page's own origin. The injected script is therefore a
  // separate file on that origin, not inline code.
  EXPECT_NE(browser_page_policy().find("script-src 'self';"), std::string::npos);

  const HttpReply script = get(at("zivo-host.js"));
  EXPECT_EQ(script.status, 200);
  // The exact body of the injected script: it tells the page to use the HTTP transport and where
  // media lives.
  EXPECT_EQ(script.body, R"(window.__ZIVO_HOST__ = {"transport": "http", "mediaBase": "media/"};)");
  EXPECT_EQ(script.header("Content-Type"), "application/javascript; charset=utf-8");

  // "/TOKEN" without a trailing slash redirects to "/TOKEN/". Relative addresses such as
  // ./zivo-host.js then resolve under the token.
  EXPECT_EQ(get("/" + token_).header("Location"), "/" + token_ + "/");
}

TEST_F(BrowserHostTest, ServesPageFilesAndNothingOutsideThePageFolder) {
  const HttpReply asset = get(at("assets/app.js"));
  EXPECT_EQ(asset.status, 200);
  EXPECT_EQ(asset.body, "console.log('zivo');");
  EXPECT_EQ(asset.header("Content-Type"), "application/javascript; charset=utf-8");
  EXPECT_EQ(get(at("assets/missing.js")).status, 404);
  // A folder is answered with 404, not with a listing.
  EXPECT_EQ(get(at("assets")).status, 404);

  std::error_code error;
  // The error_code overload does not throw. Where the platform refuses to make a link, the link
  // case is skipped.
  std::filesystem::create_symlink(root_ / "secret.txt", root_ / "page" / "link.txt", error);
  const bool have_link = !error;

  // Each route tries to reach secret.txt in a different way: plain "..", percent-encoded dots and
  // slashes in either case, encoded backslashes, an absolute path, a symbolic link, and an invalid
  // escape. Either 400 or 404 is accepted, provided the secret text never appears.
  for (const std::string& route : std::vector<std::string>{"../secret.txt", "%2e%2e/secret.txt", "assets/..%2Fx", "assets/..%2F..%2Fsecret.txt",
                                  "assets%5C..%5C..%5Csecret.txt", "/" + (root_ / "secret.txt").generic_string(),
                                  "assets/%2E%2E/%2E%2E/secret.txt", "link.txt", "assets/%zz.js"}) {
    if (route == "link.txt" && !have_link) continue;
    const HttpReply reply = get(at(route));
    EXPECT_TRUE(reply.status == 400 || reply.status == 404) << route << " gave " << reply.status;
    EXPECT_EQ(reply.body.find("top secret"), std::string::npos) << route;
  }
}

// A call without a label is recorded under "main". The id comes back as given, number or string,
// even when the reply arrives from the detached thread of "later".
TEST_F(BrowserHostTest, ACallComesBackWithItsIdFromWhicheverThreadReplies) {
  HttpReply reply = post(at("bridge/call"), R"({"id": 7, "cmd": "echo", "args": {"x": 1}})");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.header("Content-Type"), "application/json");
  EXPECT_EQ(Json::parse(reply.body), Json::parse(R"({"id": 7, "ok": true, "value": {"x": 1}})"));

  reply = post(at("bridge/call"), R"({"id": "a", "cmd": "later", "args": [2], "label": "taskbar"})");
  EXPECT_EQ(Json::parse(reply.body), Json::parse(R"({"id": "a", "ok": true, "value": [2]})"));

  // An unknown command still gets 200. The failure is carried as ok false with the app's error
  // text.
  reply = post(at("bridge/call"), R"({"id": 8, "cmd": "nope"})");
  EXPECT_EQ(Json::parse(reply.body), Json::parse(R"({"id": 8, "ok": false, "error": "unknown command: nope"})"));

  EXPECT_EQ(app_.calls(), (std::vector<std::string>{"main echo", "taskbar later", "main nope"}));
}

// Each body is refused with 400 and a non-empty reason before it reaches the app. The cases
// include a duplicate "id" key, a call body that carries an emit, a label that is not a string or
// holds path characters, a call body sent to the emit route, and a malformed event name. A GET on
// the call route gets 405.
TEST_F(BrowserHostTest, RefusesMalformedBridgeBodiesWithTheReason) {
  struct Case {
    std::string route, body;
  };
  const Case cases[] = {
      {"bridge/call", "{not json"},
      {"bridge/call", R"({"id": 1, "id": 2, "cmd": "echo"})"},
      {"bridge/call", R"({"emit": "zivo://lyrics-sync"})"},
      {"bridge/call", R"({"id": 1, "cmd": "echo", "label": 5})"},
      {"bridge/call", R"({"id": 1, "cmd": "echo", "label": "../main"})"},
      {"bridge/emit", R"({"id": 1, "cmd": "echo"})"},
      {"bridge/emit", R"({"emit": "not-an-event"})"},
  };
  for (const auto& c : cases) {
    const HttpReply reply = post(at(c.route), c.body);
    EXPECT_EQ(reply.status, 400) << c.body;
    EXPECT_FALSE(reply.body.empty()) << c.body;
  }
  EXPECT_TRUE(app_.calls().empty());
  EXPECT_TRUE(app_.emits().empty());
  EXPECT_EQ(get(at("bridge/call")).status, 405);
}

TEST_F(BrowserHostTest, AnEmitReachesTheAppWithItsLabel) {
  // An emit is answered with 204 and no Content-Length. The app gets the label from the body.
  const HttpReply reply = post(at("bridge/emit"), R"({"emit": "zivo://lyrics-sync", "payload": {"t": 1}, "label": "lyrics"})");
  EXPECT_EQ(reply.status, 204);
  EXPECT_FALSE(reply.header("Content-Length"));
  EXPECT_EQ(app_.emits(), (std::vector<std::string>{R"(lyrics zivo://lyrics-sync {"t":1})"}));
}

TEST_F(BrowserHostTest, AnEventStreamGetsWhatIsSentToItsWindowAndToAll) {
  // The stream for main receives events sent to main and to all, in the order they were sent, and
  // never taskbar's. A payload containing a newline becomes one "data:" line per line, and each
  // event ends with a blank line.
  auto main = open_events("main");
  host_.deliver_to("main", R"({"event":"zivo://hover","payload":true})");
  host_.deliver_to("taskbar", R"({"event":"zivo://audio","payload":1})");
  host_.deliver_to_all(R"({"event":"zivo://click","payload":true})");
  host_.deliver_to("main", "last\nline");
  EXPECT_EQ(main->read_until("data: line\n\n"),
            "data: {\"event\":\"zivo://hover\",\"payload\":true}\n\n"
            "data: {\"event\":\"zivo://click\",\"payload\":true}\n\n"
            "data: last\ndata: line\n\n");

  // Only main has a stream open, so only main is shown as attached.
  const Json windows = debug_windows()["windows"];
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0]["label"], "main");
  EXPECT_EQ(windows[0]["attached"], true);
  EXPECT_EQ(windows[1]["label"], "taskbar");
  EXPECT_EQ(windows[1]["attached"], false);
}

// The first stream for the label is closed by the server. Later events go to the second stream,
// and the window stays attached.
TEST_F(BrowserHostTest, ASecondStreamForALabelReplacesTheFirst) {
  auto first = open_events("main");
  auto second = open_events("main");
  EXPECT_TRUE(first->closed_by_server());
  host_.deliver_to("main", "fresh");
  EXPECT_EQ(second->read_until("\n\n"), "data: fresh\n\n");
  EXPECT_EQ(debug_windows()["windows"][0]["attached"], true);
}

// The window calls run on the loop. Closing taskbar removes its record and closes its open stream,
// while an unknown label is ignored and reported as nullopt. The snapshot keeps only main, with
// the rect, hidden state and click-through set here, plus the app's fixed debug value.
TEST_F(BrowserHostTest, ClosingAWindowDropsItsRecordAndEndsItsStream) {
  auto taskbar = open_events("taskbar");
  on_loop([&] {
    host_.set_window_rect("main", {10, 20, 780, 300});
    host_.set_click_through("main", true);
    host_.show_window("taskbar");
    host_.hide_window("main");
    host_.close_window("taskbar");
    host_.set_window_rect("lyrics", {1, 2, 3, 4});  // unknown labels are ignored
    EXPECT_FALSE(host_.has_window("taskbar"));
    EXPECT_EQ(host_.is_window_visible("main"), false);
    EXPECT_EQ(host_.is_window_visible("lyrics"), std::nullopt);
  });
  EXPECT_TRUE(taskbar->closed_by_server());

  const Json snapshot = debug_windows();
  EXPECT_EQ(snapshot["windows"], Json::parse(R"([{"label": "main", "url": "index.html", "title": "Zivo",
      "created": true, "visible": false, "attached": false, "x": 10, "y": 20, "width": 780, "height": 300,
      "click_through": true, "focusable": false, "asleep": false}])"));
  EXPECT_EQ(snapshot["app"], Json::parse(R"({"hit_box": [322, 0, 136, 24]})"));
}

TEST_F(BrowserHostTest, MediaRequestsGoToTheAppWithTheirRawPathAndRange) {
  // The app receives the path after "media" with its percent-escapes left in and the query
  // removed, together with the raw Range value.
  const HttpReply reply = get(at("media/C%3A%5Cdata%5Cclip.mp4?v=2"), "Range: bytes=0-3\r\n");
  EXPECT_EQ(reply.status, 206);
  EXPECT_EQ(reply.body, "abcd");
  EXPECT_EQ(reply.header("Content-Range"), "bytes 0-3/10");
  // Counts every Content-Length header, because the host must not add one beside the app's.
  int lengths = 0;
  for (const auto& [name, value] : reply.headers) lengths += name == "Content-Length";
  EXPECT_EQ(lengths, 1);

  const HttpReply missing = get(at("media/missing.png"));
  // The 404 reaches the page with an empty body, even though the app gave one.
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, "");
  EXPECT_EQ(app_.media(), (std::vector<std::string>{"/C%3A%5Cdata%5Cclip.mp4 | bytes=0-3", "/missing.png | no range"}));
}

// Two pipelined requests on one connection are both answered, and "Connection: close" makes the
// server close after the reply. Each malformed head gets its status and a closed connection. The
// limits shown are a length of 16777217, one byte over 16 MiB, giving 413, chunked transfer giving
// 501, and a 70,000-byte header giving 431.
TEST_F(BrowserHostTest, KeepsConnectionsAliveAndRefusesMalformedRequests) {
  Client client(host_.port());
  const std::string request = "GET " + at("assets/app.js") + " HTTP/1.1\r\nHost: " + host_header() + "\r\n\r\n";
  client.send(request + request);
  EXPECT_EQ(client.read_reply().status, 200);
  EXPECT_EQ(client.read_reply().status, 200);
  client.send("GET " + at("assets/app.js") + " HTTP/1.1\r\nHost: " + host_header() + "\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(client.read_reply().status, 200);
  EXPECT_TRUE(client.closed_by_server());

  struct Case {
    std::string raw;
    int status;
  };
  const std::string host = "Host: " + host_header() + "\r\n";
  const Case cases[] = {
      {"GARBAGE\r\n\r\n", 400},
      {"GET " + at("") + " HTTP/2.0\r\n" + host + "\r\n", 400},
      {"GET " + at("") + " HTTP/1.1\r\n" + host + " folded: line\r\n\r\n", 400},
      {"GET " + at("") + " HTTP/1.1\r\n" + host + "No colon\r\n\r\n", 400},
      {"POST " + at("bridge/call") + " HTTP/1.1\r\n" + host + "Content-Length: 12x\r\n\r\n", 400},
      {"POST " + at("bridge/call") + " HTTP/1.1\r\n" + host + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n", 400},
      {"POST " + at("bridge/call") + " HTTP/1.1\r\n" + host + "Content-Length: 16777217\r\n\r\n", 413},
      {"POST " + at("bridge/call") + " HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n", 501},
      {"GET " + at("") + " HTTP/1.1\r\n" + host + "X-Big: " + std::string(70'000, 'a') + "\r\n\r\n", 431},
  };
  for (const auto& c : cases) {
    Client bad(host_.port());
    bad.send(c.raw);
    EXPECT_EQ(bad.read_reply().status, c.status) << c.raw.substr(0, 80);
    EXPECT_TRUE(bad.closed_by_server()) << c.raw.substr(0, 80);
  }
  EXPECT_TRUE(app_.calls().empty());
}

// The loop waits until the "never" call has reached the app, so the quit finds its reply still
// held. After quit, run returns the given code, the exit hook has run, and the stream, the waiting
// call and the idle keep-alive connection are all closed.
TEST_F(BrowserHostTest, QuittingEndsStreamsAndCallsThatStillWait) {
  auto main = open_events("main");
  Client waiting(host_.port());
  const std::string body = R"({"id": 1, "cmd": "never"})";
  waiting.send("POST " + at("bridge/call") + " HTTP/1.1\r\nHost: " + host_header() +
               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  Client idle(host_.port());
  idle.send("GET " + at("assets/app.js") + " HTTP/1.1\r\nHost: " + host_header() + "\r\n\r\n");
  EXPECT_EQ(idle.read_reply().status, 200);
  while (app_.calls().empty()) std::this_thread::sleep_for(1ms);

  host_.quit(3);
  loop_.join();
  EXPECT_EQ(exit_code_, 3);
  EXPECT_TRUE(app_.exited_);
  // The reply would go nowhere: the call's connection ends without one.
  EXPECT_TRUE(waiting.closed_by_server());
  EXPECT_TRUE(main->closed_by_server());
  EXPECT_TRUE(idle.closed_by_server());
}

// --- the loop and start-up, outside the fixture ---------------------------------------------------

TEST_F(BrowserHostTest, TestHookRoutesExistOnlyWithTheFlag) {
  // Without the flag, every test route is 404 whatever the method. There is no overlay input, and
  // the debug output has no "input" entry and shows the notch pill as not shown.
  EXPECT_EQ(post(at("test/pointer"), R"({"x": 960, "y": 10})").status, 404);
  EXPECT_EQ(get(at("test/pointer")).status, 404);
  EXPECT_EQ(host_.overlay_input(), nullptr);
  const Json debug = debug_windows();
  EXPECT_FALSE(debug.contains("input"));
  EXPECT_EQ(debug["pill"]["notch"]["shown"], false);
}

TEST_F(BrowserHostTestHooks, ScriptedInputIsWhatTheOverlayWatcherReads) {
  // With the flag, a POST to a test route changes the OverlayInput the host hands out, and the
  // test reads it back directly.
  OverlayInput& input = *host_.overlay_input();
  EXPECT_EQ(post(at("test/pointer"), R"({"x": 960, "y": 10})").status, 204);
  EXPECT_EQ(input.pointer(), (ScreenPoint{960, 10}));

  // Keys left out keep their state, so a test can hold Alt and then press G.
  EXPECT_EQ(post(at("test/keys"), R"({"alt": true})").status, 204);
  EXPECT_EQ(post(at("test/keys"), R"({"g": true})").status, 204);
  EXPECT_TRUE(input.alt_key());
  EXPECT_TRUE(input.g_key());
  EXPECT_FALSE(input.left_button());

  // The body gives only process_name and full_screen. The record comes back marked foreign and not
  // zoomed, and debug/windows shows the same record.
  EXPECT_EQ(post(at("test/foreground"), R"({"process_name": "valorant", "full_screen": true})").status, 204);
  auto front = input.foreground();
  ASSERT_TRUE(front);
  EXPECT_TRUE(front->foreign);
  EXPECT_TRUE(front->full_screen);
  EXPECT_FALSE(front->zoomed);
  EXPECT_EQ(front->process_name, "valorant");
  EXPECT_EQ(debug_windows()["input"]["foreground"]["process_name"], "valorant");

  // A body of "null" clears the foreground and pointer again.
  EXPECT_EQ(post(at("test/foreground"), "null").status, 204);
  EXPECT_EQ(input.foreground(), std::nullopt);
  EXPECT_EQ(post(at("test/pointer"), "null").status, 204);
  EXPECT_EQ(input.pointer(), std::nullopt);

  // The windows the watcher waits for are the host's own records.
  EXPECT_TRUE(input.window_exists(OverlayWindow::kNotch));
  // Closing taskbar on the loop makes window_exists report it gone, because the watcher reads the
  // host's own records.
  EXPECT_TRUE(input.window_exists(OverlayWindow::kTaskbar));
  on_loop([&] { host_.close_window("taskbar"); });
  EXPECT_FALSE(input.window_exists(OverlayWindow::kTaskbar));
}

// Each bad body gets 400 with a reason. An unknown test route gets 404, GET gets 405, and a wrong
// token or foreign Origin gets 403. The checks at the end show that no refused request changed the
// pointer, the keys or the foreground.
TEST_F(BrowserHostTestHooks, RefusesBadBodiesOtherMethodsAndForeignCallersAndChangesNothing) {
  OverlayInput& input = *host_.overlay_input();
  const auto before = input.pointer();
  struct Case {
    const char* route;
    const char* body;
    int status;
  };
  const Case cases[] = {
      {"test/pointer", R"({"x": 1})", 400},
      {"test/pointer", R"({"x": 1.5, "y": 0})", 400},
      {"test/pointer", R"({"x": 1, "y": 99999999999})", 400},
      {"test/pointer", "[1, 2]", 400},
      {"test/pointer", "{x: 1}", 400},
      {"test/keys", R"({"alt": "yes"})", 400},
      {"test/keys", "true", 400},
      {"test/foreground", R"({"zoomed": 1})", 400},
      {"test/foreground", R"({"process_name": 7})", 400},
      {"test/mouse", "{}", 404},
  };
  for (const auto& c : cases) {
    const HttpReply reply = post(at(c.route), c.body);
    EXPECT_EQ(reply.status, c.status) << c.route << " " << c.body;
    if (c.status == 400) {
      EXPECT_NE(reply.body, "") << c.route << " " << c.body;
    }
  }
  EXPECT_EQ(get(at("test/pointer")).status, 405);
  EXPECT_EQ(post("/" + std::string(32, '0') + "/test/pointer", R"({"x": 1, "y": 2})").status, 403);
  EXPECT_EQ(post(at("test/pointer"), R"({"x": 1, "y": 2})", "Origin: http://evil.example\r\n").status, 403);
  EXPECT_EQ(input.pointer(), before);
  EXPECT_FALSE(input.alt_key());
  EXPECT_EQ(input.foreground(), std::nullopt);
}

// The contract the taskbar page's end-to-end test is written against.
TEST_F(BrowserHostTestHooks, ScriptedOpenWindowsReplaceTheListAndWindowCommandsAreLoggedAndActedOn) {
  // The scripted list starts empty. A valid posted list replaces it whole, and to_json of the
  // stored list equals the posted JSON, including a null icon.
  WindowList& windows = *host_.scripted_windows();
  EXPECT_EQ(windows.listed().value().size(), 0u);
  const std::string list = R"([
    {"hwnd": 11, "pid": 5, "title": "Editor", "exe_name": "code.exe", "exe_path": "C:\\code.exe",
     "icon_data_url": null, "is_foreground": true, "is_minimized": false},
    {"hwnd": 12, "pid": 6, "title": "Music", "exe_name": "app.exe", "exe_path": "",
     "icon_data_url": "data:image/png;base64,AA==", "is_foreground": false, "is_minimized": true}])";
  EXPECT_EQ(post(at("test/open-windows"), list).status, 204);
  EXPECT_EQ(to_json(windows.listed().value()), Json::parse(list));

  // Each window command is logged, including close(99), which returns false for an unknown window.
  // After closing 11 and toggling the desktop, only 12 remains, in front and not minimized.
  windows.focus_or_toggle(11);  // in front: minimized
  windows.focus_or_toggle(12);  // minimized: restored and in front
  EXPECT_FALSE(windows.close(99));
  EXPECT_TRUE(windows.close(11));
  windows.show_desktop_toggle();
  const auto now = windows.listed().value();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_TRUE(now[0].is_foreground);
  EXPECT_FALSE(now[0].is_minimized);
  // Returns the command log in call order, with hwnd null for the desktop toggle.
  const HttpReply actions = post(at("test/window-actions"), "");
  EXPECT_EQ(actions.status, 200);
  EXPECT_EQ(Json::parse(actions.body), Json::parse(R"([
    {"cmd": "focus_or_toggle_window", "hwnd": 11}, {"cmd": "focus_or_toggle_window", "hwnd": 12},
    {"cmd": "close_window", "hwnd": 99}, {"cmd": "close_window", "hwnd": 11},
    {"cmd": "show_desktop_toggle", "hwnd": null}])"));

  // A bad list is refused with the entry named and changes nothing.
  const HttpReply refused = post(at("test/open-windows"), R"([{"hwnd": 1}])");
  // The reason names the entry's index and the missing field. The list from before the refused
  // post is kept.
  EXPECT_EQ(refused.status, 400);
  EXPECT_NE(refused.body.find("window 0: missing pid"), std::string::npos) << refused.body;
  EXPECT_EQ(windows.listed().value().size(), 1u);
}

TEST_F(BrowserHostTestHooks, DebugWindowsShowsThePillFrameADesktopHostWouldDraw) {
  // Centered, the notch frame is 96 wide at x 912, which puts its middle at 960. "right" moves it
  // to x 1468, and hide clears shown. The taskbar pill was never shown.
  host_.pill_windows().show(PillKind::kNotch, "#FF0000", "center", 1.0);
  Json notch = debug_windows()["pill"]["notch"];
  EXPECT_EQ(notch["shown"], true);
  EXPECT_EQ((std::vector<int>{notch["x"], notch["y"], notch["width"], notch["height"]}),
            (std::vector<int>{912, 0, 96, 8}));

  host_.pill_windows().show(PillKind::kNotch, "#FF0000", "right", 1.0);
  EXPECT_EQ(debug_windows()["pill"]["notch"]["x"], 1468);
  host_.pill_windows().hide(PillKind::kNotch);
  EXPECT_EQ(debug_windows()["pill"]["notch"]["shown"], false);
  EXPECT_EQ(debug_windows()["pill"]["taskbar"]["shown"], false);
}

// --- abuse: any local process can connect, token or not ----------------------------------------

TEST_F(BrowserHostTest, ACallerWithoutTheTokenIsRefusedOnItsHeadBeforeAnyBodyIsRead) {
  // The 16 MB body never comes: an answer can only be the head's.
  Client client(host_.port());
  // Content-Length announces 16 MiB that never arrives. The 403 therefore has to come from the
  // head alone, and the connection is closed.
  client.send("POST /bridge/call HTTP/1.1\r\nHost: " + host_header() + "\r\nContent-Length: 16777216\r\n\r\n");
  EXPECT_EQ(client.read_reply().status, 403);
  EXPECT_TRUE(client.closed_by_server());
  Client foreign(host_.port());
  // Having the token does not help with a foreign Host: the head is refused the same way.
  foreign.send("POST " + at("bridge/call") + " HTTP/1.1\r\nHost: evil.example\r\nContent-Length: 16777216\r\n\r\n");
  EXPECT_EQ(foreign.read_reply().status, 403);
  EXPECT_TRUE(app_.calls().empty());
}

TEST_F(BrowserHostTest, AnEventStreamEndsAsSoonAsItsTabGoes) {
  auto main = open_events("main");
  ASSERT_EQ(debug_windows()["windows"][0]["attached"], true);
  // Dropping the client closes its socket. The loop then polls debug/windows for up to 10 s until
  // main shows as detached.
  main.reset();
  // Keep-alive comments alone would find the tab gone only after 15 to 30 s.
  const auto guard = std::chrono::steady_clock::now() + 10s;
  while (debug_windows()["windows"][0]["attached"] == true && std::chrono::steady_clock::now() < guard) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(debug_windows()["windows"][0]["attached"], false);
}

TEST_F(BrowserHostTest, IdleAndSlowConnectionsWithoutTheTokenLeaveThePagesAnswered) {
  // Far more than the 64 slots that such clients once filled; eviction past the host's own limit is
  // HttpServerAbuse's to show.
  std::vector<std::unique_ptr<Client>> idle;
  // 96 connections that never send, and 64 that send part of a head with no token and then one
  // byte every 100 ms.
  for (int i = 0; i < 96; ++i) idle.push_back(std::make_unique<Client>(host_.port()));
  std::vector<TcpStream> slow;
  for (int i = 0; i < 64; ++i) {
    auto stream = connect_loopback(host_.port());
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream.value().write_all("POST /bridge/call HTTP/1.1\r\n"));
    slow.push_back(std::move(stream.value()));
  }
  // Atomic because the drip thread reads it while the test thread sets it.
  std::atomic<bool> done{false};
  std::thread drip([&] {
    while (!done) {
      for (auto& stream : slow) (void)stream.write_all("X");
      std::this_thread::sleep_for(100ms);
    }
  });
  // Under Wine starting a connection's thread is slow: the generous wait only guards a stuck run.
  Client page(host_.port(), 30s);
  const std::string body = R"({"id": 1, "cmd": "echo", "args": 1})";
  page.send("POST " + at("bridge/call") + " HTTP/1.1\r\nHost: " + host_header() +
            "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  EXPECT_EQ(page.read_reply().status, 200);
  EXPECT_EQ(app_.calls(), std::vector<std::string>{"main echo"});
  // Stops the drip thread and joins it before slow goes out of scope, because the thread uses slow
  // by reference.
  done = true;
  drip.join();
}

// The server alone, with tight limits, and handlers that show what became of each connection.
class HttpServerAbuse : public ::testing::Test {
 protected:
  // 32 MiB, far more than socket buffers hold, so a client that never reads stalls the write.
  static constexpr std::size_t kBig = 32 * 1024 * 1024;

  // The third function checks each head before any body is read and refuses paths starting with
  // /deny with 403. listen(0) takes a free port.
  void start(HttpLimits limits) {
    server_ = std::make_unique<HttpServer>(
        [this](const HttpRequest& request, StopSignal& stop) { return handle(request, stop); }, limits,
        [](const HttpRequest& head) -> std::optional<HttpResponse> {
          if (head.path.starts_with("/deny")) return HttpResponse{403, {}, {}, {}};
          return std::nullopt;
        });
    ASSERT_TRUE(server_->listen(0));
    server_->start();
  }

  // Tests that end before start leave server_ null.
  void TearDown() override {
    if (server_) server_->stop();
  }

  // handled_ counts only requests that got past admission. /big answers 32 MiB, /stream answers
  // with a writer that stays open, and every other path answers "ok".
  HttpResponse handle(const HttpRequest& request, StopSignal& stop) {
    ++handled_;
    if (request.path == "/big") return HttpResponse{200, {}, std::string(kBig, 'x'), {}};
    if (request.path != "/stream") return HttpResponse{200, {}, "ok", {}};
    // The writer registers the shared waiter with both the peer-gone signal and the server's stop.
    // Either one, or poke_stream, wakes the wait. A poke writes "again" and waits again, while a
    // wake without a poke ends the stream.
    return HttpResponse{200, {}, {}, [this, &stop](HttpStream& out) {
                          const auto& waiter = waiter_;
                          out.peer_gone().watch(waiter);
                          stop.watch(waiter);
                          if (!out.write("hello\n")) return;
                          for (;;) {
                            std::unique_lock lock(waiter->mutex);
                            waiter->changed.wait(lock, [&] {
                              return out.peer_gone().requested() || stop.requested() || poke_;
                            });
                            // poke_ is false after a wake from peer-gone or stop, so the loop
                            // ends. A poke that comes together with a gone peer ends the loop
                            // through the failed write instead.
                            if (!poke_) break;
                            poke_ = false;
                            lock.unlock();
                            if (!out.write("again\n")) break;
                          }
                          // Each test opens at most one stream, because setting the same promise a
                          // second time throws.
                          stream_ended_.set_value();
                        }};
  }

  // This server alone checks no Host header, so a fixed one is enough.
  std::string get(std::string_view path) const {
    return "GET " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  }

  // A page's request on a connection of its own, repeated while the server answers 503: a burst of
  // evictions may pass the limit for a moment. The deadline only guards a stuck run.
  int get_until_answered(std::string_view path) {
    // A fresh connection each time, retried while the answer is 503, for up to 15 s.
    const auto guard = std::chrono::steady_clock::now() + 15s;
    int status = 0;
    do {
      Client page(server_->port());
      page.send(get(path));
      status = page.read_reply().status;
    } while (status == 503 && std::chrono::steady_clock::now() < guard);
    return status;
  }

  std::unique_ptr<Client> open_stream() {
    auto client = std::make_unique<Client>(server_->port());
    client->send(get("/stream"));
    // "HTTP/1.1 " is 9 characters, so "200 OK" must start at index 9 of the status line.
    EXPECT_EQ(client->read_until("hello\n").find("200 OK"), 9u);
    return client;
  }

  // Makes the one open stream write "again\n": it is still being served.
  void poke_stream() {
    {
      // poke_ is set under the waiter's mutex so the writer's wait predicate cannot miss it.
      std::lock_guard lock(waiter_->mutex);
      poke_ = true;
    }
    waiter_->changed.notify_all();
  }

  std::unique_ptr<HttpServer> server_;
  std::atomic<int> handled_{0};
  std::shared_ptr<StopWaiter> waiter_ = std::make_shared<StopWaiter>();  // the stream's
  // Read by the writer's predicate and written by poke_stream, always under the waiter's mutex.
  bool poke_ = false;  // under waiter_->mutex
  std::promise<void> stream_ended_;
};

TEST_F(HttpServerAbuse, AnAdmissionRefusalGoesOutOnTheHeadAloneAndClosesTheConnection) {
  start({});
  // A head announcing 16 MiB on a denied path gets 403 and a closed connection, and handled_ stays
  // 0.
  Client client(server_->port());
  client.send("POST /deny HTTP/1.1\r\nHost: x\r\nContent-Length: 16777216\r\n\r\n");
  EXPECT_EQ(client.read_reply().status, 403);
  EXPECT_TRUE(client.closed_by_server());
  EXPECT_EQ(handled_, 0);
}

TEST_F(HttpServerAbuse, AHeadThatDoesNotArriveInTimeLosesItsConnectionHoweverItDrips) {
  HttpLimits limits;
  // With a 300 ms head deadline, both the silent client and the one dripping a byte every 50 ms
  // are closed.
  limits.head_timeout = 300ms;
  start(limits);
  Client silent(server_->port());
  auto dripping = connect_loopback(server_->port());
  ASSERT_TRUE(dripping);
  std::atomic<bool> done{false};
  std::thread drip([&] {
    // Each byte would restart a per-read time-out; the head's deadline does not move.
    (void)dripping.value().write_all("GET /ok HTTP/1.1\r\n");
    while (!done && dripping.value().write_all("X")) std::this_thread::sleep_for(50ms);
  });
  EXPECT_TRUE(silent.closed_by_server());
  char byte;
  // A read that returns 0 bytes means the server ended the connection.
  auto got = dripping.value().read_some(&byte, 1);  // the drip thread only writes
  EXPECT_TRUE(got && got.value() == 0);
  done = true;
  drip.join();
  EXPECT_EQ(handled_, 0);

  // A kept-alive connection has its full idle time between requests, and its next head is timed
  // from its first byte.
  Client kept(server_->port());
  kept.send(get("/ok"));
  EXPECT_EQ(kept.read_reply().status, 200);
  kept.send(get("/ok"));
  EXPECT_EQ(kept.read_reply().status, 200);
}

TEST_F(HttpServerAbuse, WhenEverySlotIsTakenTheConnectionWaitingLongestMakesRoom) {
  HttpLimits limits;
  // Eight slots, taken by one open stream and then 20 idle connections. A new request is still
  // answered 200, and the first idle client, the oldest waiting one, was closed to make room.
  limits.max_connections = 8;
  start(limits);
  auto stream = open_stream();
  std::vector<std::unique_ptr<Client>> idle;
  for (int i = 0; i < 20; ++i) idle.push_back(std::make_unique<Client>(server_->port()));

  EXPECT_EQ(get_until_answered("/ok"), 200);
  EXPECT_TRUE(idle.front()->closed_by_server()) << "the oldest idle connection made room";

  // A connection that is being served, the oldest of all, is never the one to go.
  poke_stream();
  // The stream still answers a poke, so serving it was never cut off. Closing it makes the writer
  // end within 30 s.
  EXPECT_EQ(stream->read_until("again\n"), "again\n");
  stream.reset();
  EXPECT_EQ(stream_ended_.get_future().wait_for(30s), std::future_status::ready);
}

TEST_F(HttpServerAbuse, AStreamEndsAsSoonAsItsClientCloses) {
  start({});
  auto stream = open_stream();
  stream.reset();
  EXPECT_EQ(stream_ended_.get_future().wait_for(30s), std::future_status::ready);
}

TEST_F(HttpServerAbuse, AClientThatNeverReadsLosesItsSlotAfterTheWriteTimeOut) {
  HttpLimits limits;
  // One slot and a 300 ms write timeout. The loop waits up to 15 s until /big has been handled.
  // The next request can only be answered once the stalled write times out and frees the slot,
  // which makes handled_ 2.
  limits.max_connections = 1;
  limits.write_timeout = 300ms;
  start(limits);
  auto never_reads = connect_loopback(server_->port());
  ASSERT_TRUE(never_reads);
  ASSERT_TRUE(never_reads.value().write_all(get("/big")));
  // Its answer is far more than the socket buffers take, so the write stalls and holds the one
  // slot (a connection being answered is never evicted) until the time-out ends it.
  const auto guard = std::chrono::steady_clock::now() + 15s;
  while (handled_ == 0 && std::chrono::steady_clock::now() < guard) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(handled_, 1);
  EXPECT_EQ(get_until_answered("/ok"), 200);
  EXPECT_EQ(handled_, 2);
}

// A host outside the fixture runs on the test's own thread. Tasks posted before run execute after
// setup, in the order posted. The second task quits from another thread with code 7, and setup,
// the tasks and the exit hook all run on the thread that called run.
TEST(BrowserHostLoop, RunsPostedTasksInOrderOnItsThreadUntilQuitFromAnotherThread) {
  const auto page = fresh_folder("zivo-browser-host-loop");
  write(page / "index.html", kIndex);
  BrowserHost host({.page_dir = page});
  FakeApp app(host);
  ASSERT_TRUE(host.start());

  std::vector<int> order;
  std::thread::id task_thread;
  host.post([&] { order.push_back(1); });
  host.post([&] {
    order.push_back(2);
    task_thread = std::this_thread::get_id();
    std::thread([&host] { host.quit(7); }).detach();
  });
  const int code = host.run(app);

  EXPECT_EQ(code, 7);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_TRUE(app.exited_);
  EXPECT_EQ(app.setup_thread_, std::this_thread::get_id());
  EXPECT_EQ(task_thread, std::this_thread::get_id());
  EXPECT_EQ(app.exit_thread_, std::this_thread::get_id());
  std::filesystem::remove_all(page);
}

// With setup failing, run returns kSetupFailedExitCode, the exit hook still runs, and the task
// posted before run never runs.
TEST(BrowserHostLoop, AFailedSetUpEndsTheRunWithItsOwnCodeAfterTheExitHookAndRunsNothing) {
  const auto page = fresh_folder("zivo-browser-host-setup");
  write(page / "index.html", kIndex);
  BrowserHost host({.page_dir = page});
  FakeApp app(host);
  app.setup_failure_ = "notch window build failed: no display";
  ASSERT_TRUE(host.start());
  bool ran = false;
  host.post([&] { ran = true; });

  EXPECT_EQ(host.run(app), kSetupFailedExitCode);
  EXPECT_TRUE(app.exited_);
  EXPECT_FALSE(ran);
  std::filesystem::remove_all(page);
}

TEST(BrowserHostStart, NamesTheAddressWhenThePortIsTakenAndAMissingPageFolder) {
  const auto page = fresh_folder("zivo-browser-host-start");
  // Binds a free port and keeps it bound for the whole test. A host on the same port then fails
  // with a message naming the address, and it gives an empty page url.
  auto taken = TcpListener::bind_loopback(0);
  ASSERT_TRUE(taken);
  const std::uint16_t port = taken.value().port();

  BrowserHost host({.page_dir = page, .port = port});
  const Status started = host.start();
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "cannot listen on 127.0.0.1:" + std::to_string(port) + ": address in use");
  EXPECT_EQ(host.page_url(), "");

  // A page folder that does not exist makes start fail, with "page folder not found" in the
  // message.
  BrowserHost nowhere({.page_dir = page / "missing"});
  const Status missing = nowhere.start();
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("page folder not found"), std::string::npos);
  std::filesystem::remove_all(page);
}

TEST(BrowserHostStart, EachRunHasItsOwnThirtyTwoHexDigitToken) {
  const auto page = fresh_folder("zivo-browser-host-token");
  BrowserHost first({.page_dir = page});
  BrowserHost second({.page_dir = page});
  ASSERT_TRUE(first.start());
  ASSERT_TRUE(second.start());
  const auto token_of = [](const std::string& url) {
    const auto start = url.find('/', 7) + 1;
    return url.substr(start, url.find('/', start) - start);
  };
  const std::string token = token_of(first.page_url());
  // Each host's token is 32 lowercase hex digits and appears in the url before index.html. Two
  // hosts on the same folder get different tokens.
  EXPECT_EQ(first.page_url(), "http://127.0.0.1:" + std::to_string(first.port()) + "/" + token + "/index.html");
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(token, token_of(second.page_url()));
  std::filesystem::remove_all(page);
}

}  // namespace
}  // namespace zivo
