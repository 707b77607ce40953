/*
 * Wires notifications into the app. The constructor picks a database, either the given port or a
 * MirrorReader over the located system database, and hands it to the watcher together with the
 * store. setup starts the watcher, shutdown stops it, and the three commands read the store, clear
 * it or add a demo entry.
 */
#include "app/notifications/notifications_feature.h"

#include <chrono>

#include "core/events/event_names.h"

namespace zivo {
namespace {

std::unique_ptr<MirrorReader> system_reader(const AppPaths& paths) {
  const auto source = locate_notification_database();
  // When no database is found, the reader stays null, so database_ is null and the watcher never
  // probes.
  if (!source) return nullptr;
  return std::make_unique<MirrorReader>(*source, paths.data_folder / kMirrorFolderName);
}

}  // namespace

// Members initialise in declaration order (store_, reader_, database_, watcher_), so reader_
// exists before database_ reads it, and store_ exists before the watcher keeps a reference to it.
NotificationsFeature::NotificationsFeature(AppContext& ctx, NotificationPorts ports)
    : ctx_(ctx),
      reader_(ports.database == nullptr ? system_reader(ctx.paths) : nullptr),
      database_(ports.database != nullptr ? ports.database : reader_.get()),
      watcher_(ctx.state, ctx.bus, store_, {database_, ports.banner, ports.desktop}, unix_seconds_now) {
  add_commands();
}

NotificationsFeature::~NotificationsFeature() { shutdown(); }

void NotificationsFeature::setup() { watcher_.start(); }

void NotificationsFeature::shutdown() { watcher_.stop(); }

void NotificationsFeature::add_debug(Json& snapshot) const {
  // Counts and switches only: what notifications say stays out of every log and view.
  snapshot["notifications"] = Json{{"stored", store_.list().size()},
                                   {"database", database_ != nullptr},
                                   {"desktop_source", watcher_.desktop_running()}};
}

void NotificationsFeature::add_commands() {
  ctx_.router.add("get_notifications", answer_with([this](const CommandCall&) -> Result<Json> {
                    return notifications_to_json(store_.list());
                  }));
  ctx_.router.add("clear_notifications", answer_with([this](const CommandCall&) -> Result<Json> {
                    // Clearing emits no event; only get_notifications and later list events show
                    // the empty store.
                    store_.clear();
                    return Json();
                  }));
  ctx_.router.add("trigger_demo_notification", answer_with([this](const CommandCall&) -> Result<Json> {
                    WinNotification demo = demo_notification(unix_seconds_now());
                    Json one = notification_to_json(demo);
                    // These are the same steps as the watcher's announce, but they run on the
                    // command's thread, not on the watcher thread.
                    const auto list = store_.insert(std::move(demo));
                    ctx_.bus.emit(events::kWinNotif, one);
                    ctx_.bus.emit(events::kWinNotifList, notifications_to_json(list));
                    return one;
                  }));
}

}  // namespace zivo
