/*
 * Drives notification capture from one periodic thread. Each tick first announces desktop notices
 * that on_desktop_notice queued, then hides the toast banner when asked, restarts a stopped
 * desktop source, and, when the probe rules allow, reads new database rows through the mirror
 * rules. Rows read at load go into the store through append_loaded. New rows go through announce,
 * which inserts into the store and emits the single event and the list event.
 */
#include "app/notifications/notification_watcher.h"

#include "core/events/event_names.h"
#include "core/notifications/notification_sources.h"

namespace zivo {

NotificationWatcher::NotificationWatcher(AppState& app_state, EventBus& bus, NotificationStore& store,
                                         NotificationSourcesInUse sources, Clock clock)
    : app_state_(app_state), bus_(bus), store_(store), sources_(sources), clock_(std::move(clock)) {}

NotificationWatcher::~NotificationWatcher() { stop(); }

int NotificationWatcher::tick() {
  // Queued desktop notices go first, so a wake() from on_desktop_notice is served even on a tick
  // that then returns early.
  announce_queued();
  // With no banner and no database, the tick only keeps the desktop source alive and sleeps
  // kDesktopOnlyTickMs, which is 42 notification ticks.
  if (sources_.banner == nullptr && sources_.database == nullptr) {
    if (sources_.desktop != nullptr && !sources_.desktop->running()) {
      sources_.desktop->start([this](const DesktopNotice& notice) { on_desktop_notice(notice); });
    }
    return kDesktopOnlyTickMs;
  }
  if (sources_.banner != nullptr && app_state_.suppress_windows_toast_popup) sources_.banner->hide_if_shown();
  // This also holds at watch_.ticks 0, so the source is started on the first tick and then retried
  // every kDesktopRetryTicks.
  if (sources_.desktop != nullptr && watch_.ticks % kDesktopRetryTicks == 0 && !sources_.desktop->running()) {
    sources_.desktop->start([this](const DesktopNotice& notice) { on_desktop_notice(notice); });
  }
  // Read before watch_ is handed to the probe and mirror rules below.
  const bool first = watch_.ticks == 0;
  if (!notification_probe_due(watch_, app_state_.capture_windows_notifs) || sources_.database == nullptr) {
    return kNotificationTickMs;
  }
  const auto probe = sources_.database->probe();
  const auto query = plan_mirror_read(watch_, probe);
  // When the mirror rules plan no query, there is nothing to read this tick.
  if (!query) return kNotificationTickMs;
  MirrorOutcome outcome = take_mirror_read(watch_, *query, sources_.database->read(*query, clock_()));
  if (!outcome.loaded.empty()) {
    auto list = store_.append_loaded(outcome.loaded);
    // Rows loaded at start are there when the page asks; a load that had to wait for the database
    // reaches a page that has asked already.
    if (!first) bus_.emit(events::kWinNotifList, notifications_to_json(list));
  }
  for (auto& row : outcome.announced) announce(std::move(row));
  return kNotificationTickMs;
}

void NotificationWatcher::announce_queued() {
  std::vector<WinNotification> queued;
  {
    std::lock_guard lock(queue_mutex_);
    // Swapped out under the lock, so announce, which takes the store lock and emits, runs while
    // the desktop thread can still queue.
    queued.swap(queue_);
  }
  for (auto& notification : queued) announce(std::move(notification));
}

void NotificationWatcher::on_desktop_notice(const DesktopNotice& notice) {
  if (!app_state_.capture_windows_notifs) return;
  // The atomic pre-increment gives each desktop notice its own number, starting at 1.
  WinNotification notification =
      desktop_notification(++desktop_sequence_, notice.app_name, notice.summary, notice.body, clock_());
  {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(std::move(notification));
    // Drops the oldest: a 33rd waiting notice pushes out the first one.
    if (queue_.size() > kDesktopQueueCap) queue_.erase(queue_.begin());
  }
  thread_.wake();
}

void NotificationWatcher::announce(WinNotification notification) {
  // The single-notification JSON is built before the notification is moved into the store.
  Json one = notification_to_json(notification);
  const auto list = store_.insert(std::move(notification));
  bus_.emit(events::kWinNotif, one);
  bus_.emit(events::kWinNotifList, notifications_to_json(list));
}

void NotificationWatcher::start() {
  thread_.start([this] { return tick(); });
}

void NotificationWatcher::stop() {
  // The thread first, so it cannot start the source again; a notice arriving meanwhile only queues.
  thread_.stop();
  if (sources_.desktop != nullptr) sources_.desktop->stop();
}

}  // namespace zivo
