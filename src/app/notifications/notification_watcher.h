#pragma once
// The notification watcher: every 120 ms it hides Windows' toast banner when asked to, every third
// tick it probes the notification database and, when it changed, reads the new rows from a copy;
// desktop notifications arrive from their own source at any time and wake the thread. With neither
// a banner nor a database it ticks only to retry a desktop source that gave up. Both go through the one store
// and the same two events. Nothing a notification says is ever written to diag.log.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "app/app_state.h"
#include "app/event_bus.h"
#include "app/notifications/mirror_reader.h"
#include "app/notifications/notification_store.h"
#include "app/periodic_thread.h"
#include "core/notifications/mirror_rules.h"
#include "ports/notification_sources.h"

namespace zivo {

// What this machine offers; each may be missing.
struct NotificationSourcesInUse {
  NotificationDatabase* database = nullptr;
  ToastBanner* banner = nullptr;
  DesktopNotifications* desktop = nullptr;
};

// A desktop source that gave up (no bus yet, bus restarted) is tried again this often.
inline constexpr std::uint64_t kDesktopRetryTicks = 42;  // about 5 s
// The tick with only a desktop source: its retry period, as above.
inline constexpr int kDesktopOnlyTickMs = static_cast<int>(kDesktopRetryTicks) * kNotificationTickMs;
// Desktop notices waiting for the next tick; a flood beyond this keeps the newest.
inline constexpr std::size_t kDesktopQueueCap = 32;

class NotificationWatcher {
 public:
  using Clock = std::function<std::uint64_t()>;  // Unix seconds

  NotificationWatcher(AppState& app_state, EventBus& bus, NotificationStore& store, NotificationSourcesInUse sources,
                      Clock clock);
  ~NotificationWatcher();
  NotificationWatcher(const NotificationWatcher&) = delete;
  NotificationWatcher& operator=(const NotificationWatcher&) = delete;

  // One tick; returns the milliseconds until the next.
  int tick();
  // A notification from the desktop source, on that source's thread: queued for the next tick, which
  // it brings forward, so that every announcement leaves from one thread and list events never
  // overtake each other.
  void on_desktop_notice(const DesktopNotice& notice);

  void start();
  void stop();

  bool desktop_running() const { return sources_.desktop != nullptr && sources_.desktop->running(); }

 private:
  void announce(WinNotification notification);
  void announce_queued();

  AppState& app_state_;
  EventBus& bus_;
  NotificationStore& store_;
  NotificationSourcesInUse sources_;
  Clock clock_;
  NotificationWatch watch_;
  std::atomic<std::uint64_t> desktop_sequence_{0};
  std::mutex queue_mutex_;
  std::vector<WinNotification> queue_;
  PeriodicThread thread_;
};

}  // namespace zivo
