#pragma once
// Notifications: the store, the watcher over the notification database and the desktop's own
// notifications, and the three commands the notch page uses.
#include <memory>

#include "app/feature.h"
#include "app/notifications/mirror_reader.h"
#include "app/notifications/notification_store.h"
#include "app/notifications/notification_watcher.h"
#include "app/unix_clock.h"
#include "ports/notification_sources.h"

namespace zivo {

// The system's parts; null ones are missing on this machine. The database is located here unless
// one is given.
struct NotificationPorts {
  ToastBanner* banner = nullptr;
  DesktopNotifications* desktop = nullptr;
  NotificationDatabase* database = nullptr;
};

class NotificationsFeature final : public Feature {
 public:
  NotificationsFeature(AppContext& ctx, NotificationPorts ports);
  ~NotificationsFeature() override;

  void setup() override;
  void shutdown() override;
  void add_debug(Json& snapshot) const override;

  NotificationStore& store() { return store_; }
  NotificationWatcher& watcher() { return watcher_; }

 private:
  void add_commands();

  AppContext& ctx_;
  NotificationStore store_;
  std::unique_ptr<MirrorReader> reader_;  // when no database was given and this machine has one
  NotificationDatabase* database_;
  NotificationWatcher watcher_;
};


}  // namespace zivo
