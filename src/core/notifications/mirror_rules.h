#pragma once
// The notification mirror: which files it copies, the two fixed queries it runs on the copy, and
// the watcher's rules for when to read and what a read means: loaded silently at start, announced
// afterwards, each row once and in order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/notifications/win_notification.h"

namespace zivo {

// %LOCALAPPDATA%\Microsoft\Windows\Notifications\wpndatabase.db, owned by Windows: copied, never opened.
std::filesystem::path windows_notification_database(const std::filesystem::path& local_app_data);

inline constexpr std::string_view kMirrorFolderName = "wpn_mirror";
inline constexpr std::string_view kMirrorDatabaseName = "wpn.db";
// The write-ahead log and its index, beside the database under its name plus these.
inline constexpr std::array<std::string_view, 2> kCompanionSuffixes = {"-wal", "-shm"};
inline constexpr int kMirrorBusyTimeoutMs = 5000;

inline constexpr int kInitialLoadLimit = 12;
inline constexpr int kChangeReadLimit = 8;
inline constexpr int kNotificationTickMs = 120;  // banner check
inline constexpr std::uint64_t kProbeEveryTicks = 3;  // database probe: every 360 ms

enum class MirrorOrder {
  kNewest,      // the newest rows, newest first: the load at start
  kAfterSince,  // the rows after the last one seen, oldest first
};

struct MirrorQuery {
  MirrorOrder order = MirrorOrder::kNewest;
  std::int64_t since = 0;  // bound as ?1 with kAfterSince
  int limit = kInitialLoadLimit;  // bound as the last parameter
  bool operator==(const MirrorQuery&) const = default;
};

// The statement's text; values are bound as integer parameters, never written into it.
std::string_view mirror_statement(MirrorOrder order);

// Size and modification time of one file.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

// The database and its companions as they are on disk; a companion that is missing has no stamp.
// Any difference means the source changed.
struct SourceSignature {
  FileStamp database;
  std::optional<FileStamp> wal;
  std::optional<FileStamp> shm;
  bool operator==(const SourceSignature&) const = default;
};

enum class MirrorReadStatus {
  kRows,        // the query ran on a faithful copy (it may have found nothing)
  kRetry,       // the copy failed, changed while copied or was locked: try again on the next probe
  kUnreadable,  // not a notification database (not SQLite, damaged, other tables): wait for a change
};

struct MirrorRead {
  MirrorReadStatus status = MirrorReadStatus::kRetry;
  std::vector<WinNotification> rows;  // in the query's order, rows without an integer Id left out
  std::size_t rows_returned = 0;      // every row the query returned, skipped ones included
  SourceSignature copied;             // the source as it was copied (kRows and kUnreadable)
};

// What the watcher remembers between ticks.
struct NotificationWatch {
  bool loaded = false;         // the silent load at start has succeeded
  std::int64_t last_seen = 0;  // the highest Id seen
  std::optional<SourceSignature> last_read;  // the source as last read (or found unreadable)
  bool more_waiting = false;   // the last read was full: read again without waiting for a change
  std::uint64_t ticks = 0;
};

// Counts the tick; true when this tick probes the database: every third tick while capture is on,
// and always until the load at start has succeeded.
bool notification_probe_due(NotificationWatch& watch, bool capture);

// What to read for a probe, or nothing: no source, or nothing changed since the last read.
std::optional<MirrorQuery> plan_mirror_read(const NotificationWatch& watch,
                                            const std::optional<SourceSignature>& probe);

struct MirrorOutcome {
  std::vector<WinNotification> loaded;     // the load at start: newest first, into the store silently
  std::vector<WinNotification> announced;  // new rows, oldest first, each to be announced
};

// Takes a read's result into the watch. Rows are announced once each, oldest first; a failed read
// leaves the watch as it was so that the next probe tries again.
MirrorOutcome take_mirror_read(NotificationWatch& watch, const MirrorQuery& query, MirrorRead read);

}  // namespace zivo
