// Saves sent back to back through the real browser host and the real application: every call on a
// connection of its own, as a page's fetches may be, so they reach the workers in any order. Each
// round checks memory, state.json and the last "zivo://state-sync" against the page's last save.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <thread>

#include "../support/http_test_client.h"
#include "../unit/app_platform_fakes.h"
#include "app/app.h"
#include "host/browser/browser_host.h"
#include "../support/file_text.h"

namespace zivo {
namespace {

using test::Client;

constexpr int kSavesPerRound = 8;
constexpr int kRounds = 40;

using test::read_file;

// A document that tells which page and which save it came from.
ZivoPersistedState numbered(int page, int n) {
  ZivoPersistedState state = default_state();
  // Each field encodes the page and the save number, so a mix-up shows. For page 3, save 5, this
  // gives 300005 focus sessions, accent "#35" and a 15000-character note ((5 % 7) * 3000). Save 7
  // gets an empty note, so document sizes vary from save to save.
  state.completed_focus_sessions = static_cast<std::uint32_t>(page * 100000 + n);
  state.theme.accent_color = "#" + std::to_string(page) + std::to_string(n);
  state.widgets.quick_note = std::string(static_cast<std::size_t>(n % 7) * 3000, 'n');
  return state;
}

// One page load: its label, its name and its rising call ids.
struct Page {
  std::string label;
  std::string id;
  // Ids start at 1 and send_save post-increments them, so after k saves `next_call - 1` is the id
  // of the last save sent. That is the id a state-sync echo's "saves" map must reach.
  std::uint64_t next_call = 1;
};

class StateSaves : public ::testing::Test {
 protected:
  StateSaves() {
    std::random_device random;
    // A random suffix keeps concurrent runs out of each other's folders. The page folder only
    // needs an index.html for the host to serve.
    root_ = std::filesystem::temp_directory_path() / ("zivo-state-saves-" + std::to_string(random()));
    std::filesystem::create_directories(root_ / "page");
    std::ofstream(root_ / "page" / "index.html") << "<!doctype html><title>Zivo</title>";
    host_ = std::make_unique<BrowserHost>(BrowserHostOptions{.page_dir = root_ / "page"});
    // App is built on *host_, with the fakes as its platform, its files under root_/data and the
    // default document as its starting state.
    app_ = std::make_unique<App>(*host_, AppPlatform{launcher_, memory_, startup_entry_}, app_paths(root_ / "data"),
                                 default_state());
  }

  ~StateSaves() override {
    // The loop thread exists only if SetUp got that far. quit ends host_->run, so the join can
    // return.
    if (loop_.joinable()) {
      host_->quit(0);
      loop_.join();
    }
    // app_ goes before host_ because it was built on *host_. The folder is removed last, after
    // both have stopped.
    app_.reset();
    host_.reset();
    std::filesystem::remove_all(root_);
  }

  void SetUp() override {
    std::filesystem::create_directories(root_ / "data");
    // A failed start ends SetUp before the loop thread is made, so the destructor then finds
    // nothing to join.
    ASSERT_TRUE(host_->start());
    const std::string url = host_->page_url();
    token_ = url.substr(url.find('/', 7) + 1, 32);
    // host_->run serves requests and dispatches them into app_ on this thread until quit is
    // called.
    loop_ = std::thread([this] { host_->run(*app_); });
  }

  std::string request(std::string_view method, std::string_view route, std::string_view body = {}) const {
    // Writes a raw HTTP/1.1 request. Content-Length is written only for POST, so a GET goes out
    // with no body.
    std::string text = std::string(method) + " /" + token_ + "/" + std::string(route) + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                       std::to_string(host_->port()) + "\r\n";
    if (method == "POST") {
      text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    }
    return text + "\r\n" + std::string(body);
  }

  std::unique_ptr<Client> open_events(const Page& page) {
    auto client = std::make_unique<Client>(host_->port());
    // Only the head is read and the connection stays open, because the body is this label's stream
    // of events.
    client->send(request("GET", "bridge/events?label=" + page.label));
    EXPECT_EQ(client->read_head().status, 200);
    return client;
  }

  // Sends a save without waiting for its answer; the client holds the connection.
  std::unique_ptr<Client> send_save(Page& page, const ZivoPersistedState& next) {
    const Json call = {{"id", page.next_call++},
                       {"cmd", "save_persisted_state"},
                       {"args", {{"next", state_to_json(next)}}},
                       {"label", page.label},
                       {"page", page.id}};
    auto client = std::make_unique<Client>(host_->port());
    // Nothing is read here. A round's saves are all in flight before any reply is read, so the
    // host may take them in any order.
    client->send(request("POST", "bridge/call", call.dump()));
    return client;
  }

  Json call(const Page& page, std::string_view cmd) {
    Client client(host_->port());
    // A fixed id of 1 and no "page" field, since these queries are not saves and take no part in
    // ordering.
    const Json message = {{"id", 1}, {"cmd", cmd}, {"label", page.label}};
    client.send(request("POST", "bridge/call", message.dump()));
    const auto reply = client.read_reply();
    EXPECT_EQ(reply.status, 200);
    return Json::parse(reply.body);
  }

  // The state-sync echoes up to the page-to-page event `marker`, which the test sends after the
  // echo of every page's last save has arrived: nothing older may follow that echo.
  std::vector<Json> echoes_until_settled(Client& events, const std::map<std::string, std::uint64_t>& last_calls,
                                         int marker) {
    std::vector<Json> echoes;
    // An echo counts as settled when its "saves" map holds, for every page, exactly the id of that
    // page's last save. A missing page, or any other id, means not yet.
    const auto settled = [&](const Json& saves) {
      for (const auto& [page, call] : last_calls) {
        if (!saves.contains(page) || saves[page].get<std::uint64_t>() != call) return false;
      }
      return true;
    };
    bool marker_sent = false;
    while (true) {
      const std::string event = events.read_until("\n\n");
      // An event must be a "data: " line ended by a blank line. Anything else means the stream
      // closed, so the echoes gathered so far are returned with a failure.
      if (event.rfind("data: ", 0) != 0) {
        ADD_FAILURE() << "the event stream ended: " << event;
        return echoes;
      }
      const Json message = Json::parse(event.substr(6));
      if (message["event"] == "zivo://lyrics-sync") {
        // The marker is the round number. A marker left over from an earlier round carries a
        // different number and is skipped.
        if (message["payload"] == marker) return echoes;
        continue;
      }
      if (message["event"] != "zivo://state-sync") continue;
      echoes.push_back(message);
      // The marker is emitted once per call, right after the first settled echo. Echoes keep being
      // gathered until it comes back, so the last one gathered is the state as of the marker.
      if (!marker_sent && settled(message["saves"])) {
        marker_sent = true;
        Client emitter(host_->port());
        emitter.send(request("POST", "bridge/emit", Json{{"emit", "zivo://lyrics-sync"}, {"payload", marker}}.dump()));
        EXPECT_EQ(emitter.read_reply().status, 204);
      }
    }
  }

  std::filesystem::path root_;
  test::RecordingLauncher launcher_;
  test::CountingMemory memory_;
  test::MemoryStartupEntry startup_entry_;
  std::unique_ptr<BrowserHost> host_;
  std::unique_ptr<App> app_;
  std::thread loop_;
  std::string token_;
};

TEST_F(StateSaves, BackToBackSavesFromOnePageEndOnItsLastInMemoryOnDiskAndInTheLastEcho) {
  Page page{"main", "stress-one"};
  auto events = open_events(page);
  int bad_rounds = 0;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::unique_ptr<Client>> calls;
    // All saves of the round are sent before any reply is read.
    for (int n = 1; n <= kSavesPerRound; ++n) calls.push_back(send_save(page, numbered(round, n)));
    for (auto& client : calls) {
      const auto reply = client->read_reply();
      ASSERT_EQ(reply.status, 200);
      ASSERT_EQ(Json::parse(reply.body)["ok"], true) << reply.body;
    }
    const Json last = state_to_json(numbered(round, kSavesPerRound));
    // After round r this page has sent 8r saves, so the echo must carry id 8r (24 in round 3).
    const auto echoes = echoes_until_settled(*events, {{page.id, page.next_call - 1}}, round);
    ASSERT_FALSE(echoes.empty());

    const bool memory_ok = call(page, "get_persisted_state")["value"] == last;
    // The file must match, byte for byte, what write_state_text makes of the last save.
    const bool file_ok = read_file(root_ / "data" / "state.json") == write_state_text(numbered(round, kSavesPerRound));
    const bool echo_ok = echoes.back()["payload"] == last;
    EXPECT_TRUE(memory_ok);
    EXPECT_TRUE(file_ok);
    EXPECT_TRUE(echo_ok);
    // Each page's saves reach the windows in the order sent: a later echo never carries an older save.
    for (std::size_t i = 1; i < echoes.size(); ++i) {
      EXPECT_GE(echoes[i]["saves"][page.id].get<std::uint64_t>(), echoes[i - 1]["saves"][page.id].get<std::uint64_t>());
    }
    // Rounds are counted so that the final check reports how many of the 40 went wrong, not just
    // the first.
    if (!(memory_ok && file_ok && echo_ok)) ++bad_rounds;
  }
  EXPECT_EQ(bad_rounds, 0) << "of " << kRounds << " rounds";
}

TEST_F(StateSaves, BackToBackSavesFromTwoPagesEndOnOneOfTheirLastSavesEverywhere) {
  Page notch{"main", "stress-notch"};
  Page taskbar{"taskbar", "stress-taskbar"};
  auto notch_events = open_events(notch);
  auto taskbar_events = open_events(taskbar);
  int bad_rounds = 0;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::unique_ptr<Client>> calls;
    for (int n = 1; n <= kSavesPerRound; ++n) {
      // Both pages use the same save numbers but different page digits. Round 2, save 3 gives
      // 100203 sessions for notch and 200203 for taskbar.
      calls.push_back(send_save(notch, numbered(1, round * 100 + n)));
      calls.push_back(send_save(taskbar, numbered(2, round * 100 + n)));
    }
    for (auto& client : calls) {
      const auto reply = client->read_reply();
      ASSERT_EQ(reply.status, 200);
      ASSERT_EQ(Json::parse(reply.body)["ok"], true) << reply.body;
    }
    // Each page sends 8 saves per round, so after round r both last ids are 8r.
    const std::map<std::string, std::uint64_t> last_calls = {{notch.id, notch.next_call - 1},
                                                             {taskbar.id, taskbar.next_call - 1}};
    const auto seen_by_notch = echoes_until_settled(*notch_events, last_calls, round);
    // The taskbar stream is read after the notch one, with the same round marker. A marker it
    // emits itself and leaves unread carries this round's number, so the next round skips it.
    const auto seen_by_taskbar = echoes_until_settled(*taskbar_events, last_calls, round);
    ASSERT_FALSE(seen_by_notch.empty());
    ASSERT_FALSE(seen_by_taskbar.empty());

    // Whichever page's last save came last, nothing older than either one may win.
    const Json memory = call(notch, "get_persisted_state")["value"];
    const ZivoPersistedState notch_last = numbered(1, round * 100 + kSavesPerRound);
    const ZivoPersistedState taskbar_last = numbered(2, round * 100 + kSavesPerRound);
    const bool memory_ok = memory == state_to_json(notch_last) || memory == state_to_json(taskbar_last);
    // Whichever save won, the file must be exactly what write_state_text makes of the document now
    // in memory. value() requires that document to parse as a state.
    const bool file_ok = read_file(root_ / "data" / "state.json") == write_state_text(read_state_json(memory).value());
    // Both windows must end on the very document memory holds.
    const bool echo_ok = seen_by_notch.back()["payload"] == memory && seen_by_taskbar.back()["payload"] == memory;
    EXPECT_TRUE(memory_ok) << memory.dump().substr(0, 200);
    EXPECT_TRUE(file_ok);
    EXPECT_TRUE(echo_ok);
    if (!(memory_ok && file_ok && echo_ok)) ++bad_rounds;
  }
  EXPECT_EQ(bad_rounds, 0) << "of " << kRounds << " rounds";
}

}  // namespace
}  // namespace zivo
