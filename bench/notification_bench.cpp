// The notification watcher's costs: a probe of an unchanged database (what it does every 360 ms),
// a change that copies and reads a 10,000-row database, and the texts of one toast.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "app/notifications/mirror_reader.h"
#include "core/notifications/mirror_rules.h"
#include "core/notifications/notification_sources.h"

namespace {

namespace fs = std::filesystem;

const std::string kPayload =
    "<toast launch=\"action=openThread&amp;threadId=92187\"><visual><binding template=\"ToastGeneric\">"
    "<text hint-maxLines=\"1\">Ana Souza</text><text>Are we still on for lunch at 1? I booked the place "
    "by the river &amp; they have a table outside.</text><text placement=\"attribution\">via Teams</text>"
    "<image placement=\"appLogoOverride\" hint-crop=\"circle\" src=\"https://example.invalid/a.png\"/>"
    "</binding></visual><actions><input id=\"reply\" type=\"text\"/><action content=\"Send\" "
    "arguments=\"reply\"/></actions></toast>";

// A WAL-mode database with Windows' two tables and `rows` toasts; kept open like Windows keeps it.
struct BenchDatabase {
  explicit BenchDatabase(const fs::path& file, int rows) {
    sqlite3_open(file.string().c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL;"
                 "CREATE TABLE NotificationHandler (RecordId INTEGER PRIMARY KEY, PrimaryId TEXT);"
                 "CREATE TABLE Notification (Id INTEGER PRIMARY KEY, HandlerId INTEGER, Type TEXT, Payload BLOB);"
                 "INSERT INTO NotificationHandler VALUES (1, 'MSTeams_8wekyb3d8bbwe!MSTeams');"
                 "BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Notification VALUES (?1, 1, 'toast', ?2)", -1, &insert, nullptr);
    for (int id = 1; id <= rows; ++id) {
      sqlite3_bind_int(insert, 1, id);
      sqlite3_bind_blob(insert, 2, kPayload.data(), static_cast<int>(kPayload.size()), SQLITE_STATIC);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  ~BenchDatabase() { sqlite3_close(db); }
  sqlite3* db = nullptr;
};

struct BenchFolder {
  BenchFolder() : root(fs::temp_directory_path() / "zivo-bench-notifications") {
    fs::remove_all(root);
    fs::create_directories(root / "source");
  }
  ~BenchFolder() { fs::remove_all(root); }
  fs::path root;
};

// The watcher's work on a probing tick when nothing changed: three file stamps and a comparison.
void NotificationIdlePoll(benchmark::State& state) {
  BenchFolder folder;
  BenchDatabase db(folder.root / "source" / "wpndatabase.db", 100);
  zivo::MirrorReader reader(folder.root / "source" / "wpndatabase.db", folder.root / "wpn_mirror");
  zivo::NotificationWatch watch;
  const auto query = zivo::plan_mirror_read(watch, reader.probe());
  zivo::take_mirror_read(watch, *query, reader.read(*query, 1));
  for (auto _ : state) {
    auto plan = zivo::plan_mirror_read(watch, reader.probe());
    if (plan) state.SkipWithError("the unchanged source asked for a read");
    benchmark::DoNotOptimize(plan);
  }
}
BENCHMARK(NotificationIdlePoll)->Unit(benchmark::kMicrosecond);

// A change: the database, its log and index copied into the mirror, opened, and the rows after the
// last one seen read and turned into notifications.
void NotificationPollCopyAndRead10kRows(benchmark::State& state) {
  BenchFolder folder;
  const auto source = folder.root / "source" / "wpndatabase.db";
  BenchDatabase db(source, 10000);
  std::int64_t rows = 0;
  for (auto _ : state) {
    zivo::MirrorReader reader(source, folder.root / "wpn_mirror");  // a fresh reader copies again
    const auto read = reader.read({zivo::MirrorOrder::kAfterSince, 9992, zivo::kChangeReadLimit}, 1);
    if (read.status != zivo::MirrorReadStatus::kRows || read.rows.size() != 8) state.SkipWithError("read failed");
    rows += static_cast<std::int64_t>(read.rows.size());
  }
  state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
  std::error_code ignored;
  state.counters["database_kb"] = static_cast<double>(fs::file_size(source, ignored)) / 1024.0;
}
BENCHMARK(NotificationPollCopyAndRead10kRows)->Unit(benchmark::kMillisecond);

void NotificationToastTexts(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zivo::toast_notification(7, "MSTeams_8wekyb3d8bbwe!MSTeams", kPayload, 1));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPayload.size()));
}
BENCHMARK(NotificationToastTexts);

}  // namespace
