// The mirror reader and the notification watcher against a small notification database built here
// with the two tables the queries use, written to while Zivo reads it (also under Wine, where the
// copy goes through the Win32 adapter).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../support/recording_shell.h"
#include "app/app_state.h"
#include "app/event_bus.h"
#include "app/notifications/mirror_reader.h"
#include "app/notifications/notification_store.h"
#include "app/notifications/notification_watcher.h"

namespace zivo {
namespace {

namespace fs = std::filesystem;

// Polls every 20 ms for up to 10 s and returns false on timeout, so a caller can ASSERT on it
// instead of hanging.
bool eventually(const std::function<bool()>& ready) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The title and body are inserted raw as the two text elements, so a caller can pass entities or
// markup for the reader to decode.
std::string toast_payload(const std::string& title, const std::string& body) {
  return "<toast><visual><binding template=\"ToastGeneric\"><text>" + title + "</text><text>" + body +
         "</text></binding></visual></toast>";
}

// A notification database with Windows' two tables, kept open in WAL mode as Windows keeps its own.
class FixtureDatabase {
 public:
  // Opens or creates the file, switches it to WAL and adds two handlers; the tests below read
  // handler 1 back as app name "Edge" and handler 2 as "PhotoEditor".
  explicit FixtureDatabase(const fs::path& file) {
    EXPECT_EQ(sqlite3_open(file.string().c_str(), &db_), SQLITE_OK);
    // In WAL mode, committed rows can sit in the log file beside the database, so a copy of the
    // database alone may miss them.
    exec("PRAGMA journal_mode=WAL");
    // Id and Payload without a declared type, so a test can store anything in them.
    exec("CREATE TABLE NotificationHandler (RecordId INTEGER PRIMARY KEY, PrimaryId TEXT)");
    exec("CREATE TABLE Notification (Id, HandlerId INTEGER, Type TEXT, Payload)");
    exec("INSERT INTO NotificationHandler VALUES (1, 'Microsoft.MSEdge.Stable_8wekyb3d8bbwe!App')");
    exec("INSERT INTO NotificationHandler VALUES (2, 'Contoso.PhotoEditor_abc123!App')");
  }
  ~FixtureDatabase() { sqlite3_close(db_); }

  void exec(const std::string& sql) {
    char* error = nullptr;
    // On failure, prints SQLite's error text followed by the statement; sqlite3_free accepts the
    // null left by success.
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    sqlite3_free(error);
  }

  // Inserts one Notification row; type defaults to "toast", and any other type adds a row the
  // reader should pass over.
  void add_toast(std::int64_t id, int handler, const std::string& title, const std::string& body = "",
                 const char* type = "toast") {
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, "INSERT INTO Notification VALUES (?1, ?2, ?3, ?4)", -1, &statement, nullptr),
              SQLITE_OK);
    sqlite3_bind_int64(statement, 1, id);
    sqlite3_bind_int(statement, 2, handler);
    sqlite3_bind_text(statement, 3, type, -1, SQLITE_TRANSIENT);
    const std::string payload = toast_payload(title, body);
    // The payload goes in as a blob; SQLITE_TRANSIENT makes SQLite copy the bytes before payload
    // is destroyed.
    sqlite3_bind_blob(statement, 4, payload.data(), static_cast<int>(payload.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
  }

 private:
  sqlite3* db_ = nullptr;
};

// Each test gets a fresh temp root; the source database exists only once a FixtureDatabase is
// built, and the mirror folder is left for the reader to fill. Every message the watcher sends
// through bus_ is recorded by shell_.
class NotificationMirror : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("zivo-notif-" + std::to_string(random()));
    fs::create_directories(root_ / "source");
    source_ = root_ / "source" / "wpndatabase.db";
    mirror_ = root_ / "data" / "wpn_mirror";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // The events the watcher sent, as (event, payload) in order.
  std::vector<std::pair<std::string, Json>> events() const {
    std::vector<std::pair<std::string, Json>> out;
    for (const auto& d : shell_.deliveries()) {
      // Each delivery is a JSON object with "event" and "payload" fields.
      const Json message = Json::parse(d.message);
      out.emplace_back(message.at("event").get<std::string>(), message.at("payload"));
    }
    return out;
  }
  // Ids of single-notification announcements only, in delivery order; list events are left out.
  std::vector<std::int64_t> announced_ids() const {
    std::vector<std::int64_t> ids;
    for (const auto& [event, payload] : events()) {
      if (event == "zivo://win-notif") ids.push_back(payload.at("id").get<std::int64_t>());
    }
    return ids;
  }

  fs::path root_, source_, mirror_;
  test::RecordingShell shell_;
  // Declared after shell_, so shell_ is already built when bus_ takes it.
  EventBus bus_{shell_};
  AppState state_{default_state()};
  NotificationStore store_;
};

TEST_F(NotificationMirror, LoadsTheNewestSilentlyThenAnnouncesRowsWrittenWhileItRuns) {
  FixtureDatabase db(source_);
  // Fourteen toast rows and one badge row, all on handler 1.
  for (int id = 1; id <= 14; ++id) db.add_toast(id, 1, "old " + std::to_string(id));
  db.add_toast(15, 1, "not a toast", "", "badge");

  MirrorReader reader(source_, mirror_);
  // The reader fills the first source slot and the other two are null; the clock always returns
  // 42, so every timestamp is known.
  NotificationWatcher watcher(state_, bus_, store_, {&reader, nullptr, nullptr}, [] { return std::uint64_t{42}; });
  watcher.start();
  // The start load keeps the newest 12 toasts, ids 14 down to 3, and skips badge row 15.
  ASSERT_TRUE(eventually([&] { return store_.list().size() == 12; }));
  EXPECT_EQ(store_.list().front().id, 14);
  EXPECT_EQ(store_.list().back().id, 3);
  EXPECT_EQ(store_.list().front().app_name, "Edge");
  EXPECT_TRUE(events().empty()) << "the load at start is silent";

  // Rows arrive one by one and in bursts while the watcher runs.
  std::int64_t next = 16;
  // Seventeen rows, ids 16 to 32, all on handler 2, in bursts with 150 ms gaps.
  for (int burst : {1, 3, 1, 10, 2}) {
    for (int i = 0; i < burst; ++i, ++next) db.add_toast(next, 2, "new " + std::to_string(next), "body");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  std::vector<std::int64_t> want;
  for (std::int64_t id = 16; id < next; ++id) want.push_back(id);
  ASSERT_TRUE(eventually([&] { return announced_ids().size() >= want.size(); }));
  watcher.stop();
  // After stop nothing more is delivered, so the ids can be compared exactly.
  EXPECT_EQ(announced_ids(), want) << "each row once, oldest first";

  // Every announcement is followed by the whole list, newest first, and the store keeps 24.
  const auto all = events();
  // Each new row yields exactly two events: its announcement, then the list whose first item
  // equals it.
  ASSERT_EQ(all.size(), 2 * want.size());
  for (std::size_t i = 0; i < all.size(); i += 2) {
    EXPECT_EQ(all[i].first, "zivo://win-notif");
    EXPECT_EQ(all[i + 1].first, "zivo://win-notif-list");
    EXPECT_EQ(all[i + 1].second.at(0), all[i].second);
  }
  const Json& last = all.back().second;
  // 12 loaded plus 17 new is 29, but the list holds 24.
  EXPECT_EQ(last.size(), 24u);
  EXPECT_EQ(last.at(0).at("id"), next - 1);
  EXPECT_EQ(last.at(0).at("app_name"), "PhotoEditor");
  EXPECT_EQ(last.at(0).at("body"), "body");
  // The timestamp comes from the injected clock, not from the row.
  EXPECT_EQ(last.at(0).at("timestamp"), 42);
  EXPECT_TRUE(fs::exists(mirror_ / "wpn.db"));
}

TEST_F(NotificationMirror, CopiesOnlyWhenTheSourceChangedAndNeverWritesIt) {
  FixtureDatabase db(source_);
  db.add_toast(1, 1, "one");
  int copies = 0;
  MirrorFiles files;
  // Wraps the real shared copy to count how many files are copied.
  files.copy = [&](const fs::path& from, const fs::path& to) {
    ++copies;
    return copy_file_shared(from, to);
  };
  MirrorReader reader(source_, mirror_, files);
  // Stamped before any read, to prove reading leaves the source untouched.
  const auto stamp_before = stamp_file(source_);

  const auto first = reader.read({MirrorOrder::kNewest, 0, 12}, 1);
  ASSERT_EQ(first.status, MirrorReadStatus::kRows);
  ASSERT_EQ(first.rows.size(), 1u);
  const int after_first = copies;
  // At least two copies: the database and its WAL log.
  EXPECT_GE(after_first, 2) << "the database and its log";

  reader.read({MirrorOrder::kNewest, 0, 12}, 1);
  EXPECT_EQ(copies, after_first) << "unchanged source: the copy is reused";
  EXPECT_EQ(stamp_file(source_), stamp_before) << "the source is never written";

  db.add_toast(2, 1, "two");
  // kAfterSince with 1 returns only rows whose id is above 1.
  const auto second = reader.read({MirrorOrder::kAfterSince, 1, 8}, 1);
  EXPECT_GT(copies, after_first);
  ASSERT_EQ(second.rows.size(), 1u);
  EXPECT_EQ(second.rows[0].title, "two");
}

TEST_F(NotificationMirror, LockedOrHalfWrittenSourceIsRetriedNextTickNeverReadWrong) {
  FixtureDatabase db(source_);
  db.add_toast(1, 1, "one");
  bool locked = false;
  bool write_during_copy = false;
  MirrorFiles files;
  // The hook fakes a locked source by failing. When asked, it also adds row 3 just after the
  // database file, not its log, has been copied.
  files.copy = [&](const fs::path& from, const fs::path& to) -> Status {
    if (locked) return fail("open source failed (sharing violation)");
    auto copied = copy_file_shared(from, to);
    if (write_during_copy && from == source_) {
      // Windows writes a row while the database is being copied: the log no longer fits the copy.
      write_during_copy = false;
      db.add_toast(3, 1, "three");
    }
    return copied;
  };
  MirrorReader reader(source_, mirror_, files);
  NotificationWatcher watcher(state_, bus_, store_, {&reader, nullptr, nullptr}, [] { return std::uint64_t{1}; });
  auto run_ticks = [&](int n) {
    for (int i = 0; i < n; ++i) watcher.tick();
  };
  // Three ticks load row 1 without announcing it.
  run_ticks(3);
  ASSERT_EQ(store_.list().size(), 1u);

  db.add_toast(2, 1, "two");
  locked = true;
  // While locked, six ticks fail and announce nothing, yet row 2 must still arrive later.
  run_ticks(6);
  EXPECT_TRUE(announced_ids().empty());
  locked = false;
  run_ticks(3);
  EXPECT_EQ(announced_ids(), (std::vector<std::int64_t>{2}));

  db.add_toast(4, 1, "four");
  // Row 4 exists before the copy and row 3 is written during it, so the copied database and log
  // disagree and that snapshot is thrown away.
  write_during_copy = true;
  run_ticks(3);
  EXPECT_EQ(announced_ids(), (std::vector<std::int64_t>{2})) << "a copy the source changed under is not read";
  run_ticks(3);
  // The next ticks copy again and announce 3 before 4, by id order rather than write order.
  EXPECT_EQ(announced_ids(), (std::vector<std::int64_t>{2, 3, 4}));
  EXPECT_EQ(store_.list().front().title, "four");
}

TEST_F(NotificationMirror, BadRowsAreSkippedAndTheRestKept) {
  FixtureDatabase db(source_);
  db.add_toast(1, 1, "one");
  MirrorReader reader(source_, mirror_);
  NotificationWatcher watcher(state_, bus_, store_, {&reader, nullptr, nullptr}, [] { return std::uint64_t{1}; });
  watcher.tick();

  // Rows whose id is null, text or fractional are dropped entirely.
  db.exec("INSERT INTO Notification VALUES (NULL, 1, 'toast', 'x')");
  db.exec("INSERT INTO Notification VALUES ('abc', 1, 'toast', 'x')");
  db.exec("INSERT INTO Notification VALUES (2.5, 1, 'toast', 'x')");
  // These rows are kept with fallbacks: an unknown handler gives app name "Windows", and a payload
  // that is null, numeric or not text gives the title "New Notification".
  db.exec("INSERT INTO Notification VALUES (3, 99, 'toast', NULL)");      // no handler, no payload
  db.exec("INSERT INTO Notification VALUES (4, 1, 'toast', 12345)");     // a number for a payload
  db.exec("INSERT INTO Notification VALUES (5, 1, 'toast', X'00FF3C')"); // bytes that are not text
  // The title decodes to "six &": "&amp;" becomes "&" and the control-character reference leaves
  // nothing; the 100 KiB body is cut to at most 4096 bytes.
  db.add_toast(6, 2, "six &amp; &#1;", std::string(100 * 1024, 'b'));
  // The largest int64 id must still be read and announced.
  db.add_toast(9223372036854775807, 1, "last");
  for (int i = 0; i < 6; ++i) watcher.tick();

  EXPECT_EQ(announced_ids(), (std::vector<std::int64_t>{3, 4, 5, 6, 9223372036854775807}));
  const auto list = store_.list();
  // Newest first: max id, 6, 5, 4, 3, then 1, so list[4] is row 3 and list[3] is row 4.
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[4].app_name, "Windows");
  EXPECT_EQ(list[4].title, "New Notification");
  EXPECT_EQ(list[3].title, "New Notification");
  EXPECT_EQ(list[1].title, "six &");
  EXPECT_LE(list[1].body.size(), 4096u);
  EXPECT_EQ(list[0].id, 9223372036854775807);
}

TEST_F(NotificationMirror, AFileThatIsNotSqliteIsSkippedUntilItChanges) {
  {
    std::ofstream junk(source_, std::ios::binary);
    // A text line followed by 4096 bytes of 0x01, which SQLite cannot open as a database.
    junk << "this is not a database\n" << std::string(4096, '\x01');
  }
  MirrorReader reader(source_, mirror_);
  NotificationWatcher watcher(state_, bus_, store_, {&reader, nullptr, nullptr}, [] { return std::uint64_t{1}; });
  // Nine ticks over the bad file produce neither rows nor events.
  for (int i = 0; i < 9; ++i) watcher.tick();
  EXPECT_TRUE(store_.list().empty());
  EXPECT_TRUE(events().empty());

  // Replaced by a real database: its rows arrive, and since the page may already have asked, the
  // late load goes out as a list.
  fs::remove(source_);
  FixtureDatabase db(source_);
  db.add_toast(7, 1, "seven");
  for (int i = 0; i < 3; ++i) watcher.tick();
  ASSERT_EQ(store_.list().size(), 1u);
  // The late load sends only the list, with no announcement for the row.
  ASSERT_EQ(events().size(), 1u);
  EXPECT_EQ(events()[0].first, "zivo://win-notif-list");
}

TEST_F(NotificationMirror, CaptureOffRaisesNothingButResumesWithWhatArrivedMeanwhile) {
  FixtureDatabase db(source_);
  db.add_toast(1, 1, "one");
  MirrorReader reader(source_, mirror_);
  NotificationWatcher watcher(state_, bus_, store_, {&reader, nullptr, nullptr}, [] { return std::uint64_t{1}; });
  watcher.tick();
  // Capture is turned off after row 1 has loaded.
  state_.capture_windows_notifs = false;
  // Twelve rows, ids 2 to 13, arrive while capture is off.
  for (int id = 2; id <= 13; ++id) db.add_toast(id, 1, "t");
  for (int i = 0; i < 6; ++i) watcher.tick();
  EXPECT_TRUE(announced_ids().empty());
  // While off, the store does not grow either.
  EXPECT_EQ(store_.list().size(), 1u);

  state_.capture_windows_notifs = true;
  for (int i = 0; i < 3; ++i) watcher.tick();
  EXPECT_EQ(announced_ids().size(), 8u) << "at most 8 per read, oldest first";
  EXPECT_EQ(announced_ids().front(), 2);
  for (int i = 0; i < 3; ++i) watcher.tick();
  // The remaining four arrive on later ticks: 12 in all, ending with 13.
  EXPECT_EQ(announced_ids().size(), 12u);
  EXPECT_EQ(announced_ids().back(), 13);
}

}  // namespace
}  // namespace zivo
