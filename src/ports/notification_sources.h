#pragma once
// Where notifications come from on this OS: the files of a notification database (read through a
// private copy, never opened in place), Windows' own toast banner, and a desktop session's
// notifications.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/common/result.h"
#include "core/notifications/mirror_rules.h"

namespace zivo {

// The notification database of this machine: Windows' own under LOCALAPPDATA; on Linux the file
// named by ZIVO_NOTIFICATION_DB. None when there is no such setting; the file may not exist.
std::optional<std::filesystem::path> locate_notification_database();

// Size and modification time; none when the file is missing or cannot be read.
std::optional<FileStamp> stamp_file(const std::filesystem::path& path);

// Copies a file that another process holds open for writing (sharing it for reading), replacing
// `to`. The failure text names the step that failed.
Status copy_file_shared(const std::filesystem::path& from, const std::filesystem::path& to);

// The system's own notification banner.
class ToastBanner {
 public:
  virtual ~ToastBanner() = default;
  // Hides the banner when it is showing; never waits on another program.
  virtual void hide_if_shown() = 0;
};

// Null where the system has no banner Zivo can hide.
std::unique_ptr<ToastBanner> make_system_toast_banner();

// One notification as a desktop application sent it.
struct DesktopNotice {
  std::string app_name;
  std::string summary;
  std::string body;  // may carry markup
};

// Notifications other programs send to the desktop's notification service, seen on the way.
class DesktopNotifications {
 public:
  using Listener = std::function<void(const DesktopNotice&)>;
  virtual ~DesktopNotifications() = default;
  // Starts listening in the background (a running source is left alone). The listener runs on the
  // source's own thread. Any thread; never blocks on the bus.
  virtual void start(Listener listener) = 0;
  // From start until the source has given up (no bus, refused, bus gone): start again to retry.
  virtual bool running() const = 0;
  // After stop returns the listener is not running and is never called again. Idempotent.
  virtual void stop() = 0;
};

// Null where the desktop has no notification service to listen to.
std::unique_ptr<DesktopNotifications> make_system_desktop_notifications();

}  // namespace zivo
