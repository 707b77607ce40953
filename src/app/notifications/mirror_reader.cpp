#include "app/notifications/mirror_reader.h"

#include <sqlite3.h>

#include <string>
#include <system_error>

#include "core/notifications/notification_sources.h"
#include "core/shell/program_data.h"

namespace zivo {
namespace {

std::filesystem::path with_suffix(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path out = file;
  out += path_from_utf8(suffix);
  return out;
}

// Another connection's lock is worth a retry; anything else says the file is not what we want.
MirrorReadStatus status_of(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? MirrorReadStatus::kRetry : MirrorReadStatus::kUnreadable;
}

// The column as text, or empty when it holds anything else (NULL, a number, a blob).
std::string_view text_column(sqlite3_stmt* statement, int column) {
  if (sqlite3_column_type(statement, column) != SQLITE_TEXT) return {};
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (text == nullptr) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

class Connection {
 public:
  ~Connection() {
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
};

}  // namespace

MirrorReader::MirrorReader(std::filesystem::path source, std::filesystem::path mirror_folder, MirrorFiles files)
    : source_(std::move(source)), mirror_folder_(std::move(mirror_folder)), files_(std::move(files)) {}

std::filesystem::path MirrorReader::mirror_database() const {
  return mirror_folder_ / path_from_utf8(kMirrorDatabaseName);
}

std::optional<SourceSignature> MirrorReader::probe() {
  const auto database = files_.stamp(source_);
  if (!database) return std::nullopt;
  return SourceSignature{*database, files_.stamp(with_suffix(source_, kCompanionSuffixes[0])),
                         files_.stamp(with_suffix(source_, kCompanionSuffixes[1]))};
}

bool MirrorReader::refresh_copy(const SourceSignature& before) {
  std::error_code error;
  const auto target = mirror_database();
  if (copied_ == before && std::filesystem::exists(target, error)) return true;
  copied_.reset();
  std::filesystem::create_directories(mirror_folder_, error);  // a failure shows in the copy below
  if (!files_.copy(source_, target)) return false;
  const std::optional<FileStamp> companions[] = {before.wal, before.shm};
  for (std::size_t i = 0; i < kCompanionSuffixes.size(); ++i) {
    const auto from = with_suffix(source_, kCompanionSuffixes[i]);
    const auto to = with_suffix(target, kCompanionSuffixes[i]);
    if (companions[i]) {
      if (!files_.copy(from, to)) return false;
    } else if (std::filesystem::exists(to, error)) {
      // A stale log beside a newer database would be read as part of it.
      if (!std::filesystem::remove(to, error)) return false;
    }
  }
  // A source written to while it was copied gives files that need not belong together.
  if (probe() != before) return false;
  copied_ = before;
  return true;
}

MirrorRead MirrorReader::read(const MirrorQuery& query, std::uint64_t now_secs) {
  MirrorRead result;
  const auto before = probe();
  if (!before || !refresh_copy(*before)) return result;
  result.copied = *before;

  Connection c;
  const std::string file = path_to_utf8(mirror_database());
  int code = sqlite3_open_v2(file.c_str(), &c.db, SQLITE_OPEN_READONLY, nullptr);
  if (code != SQLITE_OK) {
    result.status = status_of(code);
    return result;
  }
  sqlite3_busy_timeout(c.db, kMirrorBusyTimeoutMs);
  const std::string_view sql = mirror_statement(query.order);
  code = sqlite3_prepare_v2(c.db, sql.data(), static_cast<int>(sql.size()), &c.statement, nullptr);
  if (code != SQLITE_OK) {
    result.status = status_of(code);
    return result;
  }
  if (query.order == MirrorOrder::kNewest) {
    sqlite3_bind_int64(c.statement, 1, query.limit);
  } else {
    sqlite3_bind_int64(c.statement, 1, query.since);
    sqlite3_bind_int64(c.statement, 2, query.limit);
  }
  while ((code = sqlite3_step(c.statement)) == SQLITE_ROW) {
    ++result.rows_returned;
    if (sqlite3_column_type(c.statement, 0) != SQLITE_INTEGER) continue;
    result.rows.push_back(toast_notification(sqlite3_column_int64(c.statement, 0), text_column(c.statement, 1),
                                             text_column(c.statement, 2), now_secs));
  }
  if (code != SQLITE_DONE) {
    // Rows read before a failure are not trusted either: the next read starts from the same place.
    result.rows.clear();
    result.rows_returned = 0;
    result.status = status_of(code);
    return result;
  }
  result.status = MirrorReadStatus::kRows;
  return result;
}

}  // namespace zivo
