#include "core/notifications/mirror_rules.h"

#include <algorithm>

namespace zivo {

std::filesystem::path windows_notification_database(const std::filesystem::path& local_app_data) {
  return local_app_data / "Microsoft" / "Windows" / "Notifications" / "wpndatabase.db";
}

// Six lines joined by a line break and nine spaces each.
std::string_view mirror_statement(MirrorOrder order) {
  static constexpr std::string_view kNewest =
      "SELECT n.Id, COALESCE(h.PrimaryId, ''), CAST(n.Payload AS TEXT)\n"
      "         FROM Notification n\n"
      "         LEFT JOIN NotificationHandler h ON n.HandlerId = h.RecordId\n"
      "         WHERE n.Type = 'toast'\n"
      "         ORDER BY n.Id DESC\n"
      "         LIMIT ?1";
  static constexpr std::string_view kAfterSince =
      "SELECT n.Id, COALESCE(h.PrimaryId, ''), CAST(n.Payload AS TEXT)\n"
      "         FROM Notification n\n"
      "         LEFT JOIN NotificationHandler h ON n.HandlerId = h.RecordId\n"
      "         WHERE n.Id > ?1 AND n.Type = 'toast'\n"
      "         ORDER BY n.Id ASC\n"
      "         LIMIT ?2";
  return order == MirrorOrder::kNewest ? kNewest : kAfterSince;
}

bool notification_probe_due(NotificationWatch& watch, bool capture) {
  const bool due = watch.ticks % kProbeEveryTicks == 0;
  ++watch.ticks;
  return due && (capture || !watch.loaded);
}

std::optional<MirrorQuery> plan_mirror_read(const NotificationWatch& watch,
                                            const std::optional<SourceSignature>& probe) {
  if (!probe) return std::nullopt;
  if (watch.last_read == probe && !watch.more_waiting) return std::nullopt;
  if (!watch.loaded) return MirrorQuery{MirrorOrder::kNewest, 0, kInitialLoadLimit};
  return MirrorQuery{MirrorOrder::kAfterSince, watch.last_seen, kChangeReadLimit};
}

MirrorOutcome take_mirror_read(NotificationWatch& watch, const MirrorQuery& query, MirrorRead read) {
  MirrorOutcome outcome;
  if (read.status == MirrorReadStatus::kRetry) return outcome;
  watch.last_read = read.copied;
  watch.more_waiting = false;
  if (read.status == MirrorReadStatus::kUnreadable) return outcome;

  if (query.order == MirrorOrder::kNewest) {
    watch.loaded = true;
    for (const auto& row : read.rows) watch.last_seen = std::max(watch.last_seen, row.id);
    outcome.loaded = std::move(read.rows);
    return outcome;
  }
  const std::int64_t before = watch.last_seen;
  for (auto& row : read.rows) {
    // The query asks for rows after last_seen in ascending order; a row that is not after it
    // was announced already.
    if (row.id <= watch.last_seen) continue;
    watch.last_seen = row.id;
    outcome.announced.push_back(std::move(row));
  }
  // A full read may have left rows behind; read on at the next probe, but only while it moves on
  // (rows it has to skip must not keep the reader busy for ever).
  watch.more_waiting = read.rows_returned >= static_cast<std::size_t>(query.limit) && watch.last_seen > before;
  return outcome;
}

}  // namespace zivo
