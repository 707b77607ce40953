// The store's rules, the demonstration notification and the watcher's decisions: when to read,
// which statement, what is loaded silently and what is announced.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <limits>

#include "core/notifications/mirror_rules.h"
#include "core/notifications/win_notification.h"

namespace zivo {
namespace {

WinNotification row(std::int64_t id) { return WinNotification{id, "App", "t" + std::to_string(id), "", 1}; }

TEST(NotificationStoreRules, NewestFirstOneEntryPerIdAtMost24) {
  std::deque<WinNotification> store;
  for (int id = 1; id <= 30; ++id) insert_notification(store, row(id));
  ASSERT_EQ(store.size(), 24u);
  EXPECT_EQ(store.front().id, 30);
  EXPECT_EQ(store.back().id, 7);

  WinNotification again = row(15);
  again.title = "moved";
  insert_notification(store, again);
  ASSERT_EQ(store.size(), 24u);
  EXPECT_EQ(store.front().title, "moved");
  EXPECT_EQ(std::count_if(store.begin(), store.end(), [](const auto& n) { return n.id == 15; }), 1);
  EXPECT_EQ(store[1].id, 30);  // the others keep their order
  EXPECT_EQ(store.back().id, 7);
}

TEST(NotificationStoreRules, DemoNotificationAndJson) {
  const auto demo = demo_notification(1'700'000'000);
  EXPECT_EQ(demo.id, -1'700'000'000);
  EXPECT_EQ(demo.app_name, "Zivo");
  EXPECT_EQ(demo.title, "Notification Redirect Active");
  EXPECT_EQ(demo.body, "Windows alerts now animate inside Zivo instead of the bottom-right corner.");

  // Two within one second share an id, so one entry.
  std::deque<WinNotification> store;
  insert_notification(store, demo);
  insert_notification(store, demo_notification(1'700'000'000));
  EXPECT_EQ(store.size(), 1u);

  // Ids at the 64-bit limits travel unchanged.
  const WinNotification extremes{std::numeric_limits<std::int64_t>::min(), "a", "b", "c",
                                 std::numeric_limits<std::uint64_t>::max()};
  const Json json = notification_to_json(extremes);
  EXPECT_EQ(json.at("id").get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(json.at("timestamp").get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_LT(demo_notification(std::numeric_limits<std::uint64_t>::max()).id, 0);
}

TEST(MirrorStatements, FixedTextWithBoundParameters) {
  EXPECT_EQ(mirror_statement(MirrorOrder::kNewest),
            "SELECT n.Id, COALESCE(h.PrimaryId, ''), CAST(n.Payload AS TEXT)\n"
            "         FROM Notification n\n"
            "         LEFT JOIN NotificationHandler h ON n.HandlerId = h.RecordId\n"
            "         WHERE n.Type = 'toast'\n"
            "         ORDER BY n.Id DESC\n"
            "         LIMIT ?1");
  EXPECT_NE(mirror_statement(MirrorOrder::kAfterSince).find("WHERE n.Id > ?1 AND n.Type = 'toast'\n"
                                                             "         ORDER BY n.Id ASC\n"
                                                             "         LIMIT ?2"),
            std::string_view::npos);
  EXPECT_EQ(windows_notification_database("C:/Users/a/AppData/Local").generic_string(),
            "C:/Users/a/AppData/Local/Microsoft/Windows/Notifications/wpndatabase.db");
}

SourceSignature signature(std::uint64_t size, std::int64_t modified, bool wal = false) {
  SourceSignature s{{size, modified}, std::nullopt, std::nullopt};
  if (wal) s.wal = FileStamp{1, modified};
  return s;
}

MirrorRead rows_read(std::vector<std::int64_t> row_ids, SourceSignature copied) {
  MirrorRead read;
  read.status = MirrorReadStatus::kRows;
  for (auto id : row_ids) read.rows.push_back(row(id));
  read.rows_returned = read.rows.size();
  read.copied = copied;
  return read;
}

TEST(NotificationWatch, ProbesEveryThirdTickWhileCapturingAndLoadsFirst) {
  NotificationWatch watch;
  std::vector<bool> due;
  for (int i = 0; i < 7; ++i) due.push_back(notification_probe_due(watch, true));
  EXPECT_EQ(due, (std::vector<bool>{true, false, false, true, false, false, true}));

  // Capture off: no probes once loaded, but the load at start still happens.
  NotificationWatch off;
  EXPECT_TRUE(notification_probe_due(off, false));
  off.loaded = true;
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(notification_probe_due(off, false));
}

TEST(NotificationWatch, LoadSilentlyThenAnnounceEachNewRowOnceInOrder) {
  NotificationWatch watch;
  EXPECT_FALSE(plan_mirror_read(watch, std::nullopt)) << "no source, nothing to read";

  const auto first = signature(100, 1);
  auto query = plan_mirror_read(watch, first);
  ASSERT_TRUE(query);
  EXPECT_EQ(*query, (MirrorQuery{MirrorOrder::kNewest, 0, 12}));
  auto outcome = take_mirror_read(watch, *query, rows_read({9, 7, 3}, first));
  EXPECT_EQ(outcome.loaded.size(), 3u);
  EXPECT_TRUE(outcome.announced.empty());
  EXPECT_EQ(watch.last_seen, 9);

  EXPECT_FALSE(plan_mirror_read(watch, first)) << "unchanged source: no read";

  // Size, time or a new log file: each is a change.
  for (const auto& changed : {signature(101, 1), signature(100, 2), signature(100, 1, true)}) {
    query = plan_mirror_read(watch, changed);
    ASSERT_TRUE(query);
    EXPECT_EQ(*query, (MirrorQuery{MirrorOrder::kAfterSince, 9, 8}));
  }

  const auto second = signature(200, 2);
  query = plan_mirror_read(watch, second);
  outcome = take_mirror_read(watch, *query, rows_read({10, 11}, second));
  ASSERT_EQ(outcome.announced.size(), 2u);
  EXPECT_EQ(outcome.announced[0].id, 10);
  EXPECT_EQ(outcome.announced[1].id, 11);
  EXPECT_EQ(watch.last_seen, 11);

  // A row at or below the last one seen is never announced again.
  const auto third = signature(300, 3);
  outcome = take_mirror_read(watch, *plan_mirror_read(watch, third), rows_read({11, 12}, third));
  ASSERT_EQ(outcome.announced.size(), 1u);
  EXPECT_EQ(outcome.announced[0].id, 12);
}

TEST(NotificationWatch, FailedReadsAreRetriedAndFullReadsReadOn) {
  NotificationWatch watch;
  const auto a = signature(1, 1);
  take_mirror_read(watch, *plan_mirror_read(watch, a), rows_read({}, a));
  ASSERT_TRUE(watch.loaded);
  EXPECT_EQ(watch.last_seen, 0);

  // A locked or half-copied source: the watch stays as it was, so the same probe reads again.
  const auto b = signature(2, 2);
  auto query = plan_mirror_read(watch, b);
  ASSERT_TRUE(query);
  MirrorRead locked;
  locked.status = MirrorReadStatus::kRetry;
  EXPECT_TRUE(take_mirror_read(watch, *query, locked).announced.empty());
  EXPECT_EQ(plan_mirror_read(watch, b), query);

  // Twelve rows waiting: 8 now, the other 4 at the next probe without waiting for a change.
  auto outcome = take_mirror_read(watch, *query, rows_read({1, 2, 3, 4, 5, 6, 7, 8}, b));
  EXPECT_EQ(outcome.announced.size(), 8u);
  query = plan_mirror_read(watch, b);
  ASSERT_TRUE(query);
  EXPECT_EQ(query->since, 8);
  outcome = take_mirror_read(watch, *query, rows_read({9, 10, 11, 12}, b));
  EXPECT_EQ(outcome.announced.size(), 4u);
  EXPECT_FALSE(plan_mirror_read(watch, b));

  // Not a notification database: wait for the file to change instead of failing every probe.
  const auto junk = signature(3, 3);
  query = plan_mirror_read(watch, junk);
  MirrorRead unreadable;
  unreadable.status = MirrorReadStatus::kUnreadable;
  unreadable.copied = junk;
  take_mirror_read(watch, *query, unreadable);
  EXPECT_FALSE(plan_mirror_read(watch, junk));
  EXPECT_TRUE(plan_mirror_read(watch, signature(4, 4)));
}

}  // namespace
}  // namespace zivo
