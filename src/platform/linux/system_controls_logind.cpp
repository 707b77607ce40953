// Power actions through logind on the system bus (never interactive: Zivo has asked the user
// already), the settings pages through GNOME Settings' panels, and no quick settings.
#include "core/system/system_services.h"
#include "platform/linux/gdbus_calls.h"
#include "platform/linux/spawn_detached.h"
#include "platform/linux/system_linux.h"
#include "ports/environment.h"

namespace zivo {
namespace {

constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";
constexpr const char* kDefaultSettingsApp = "gnome-control-center";

// Maps each action to the logind Manager method of that name; the return after the switch covers a
// value outside the enum.
const char* logind_method(PowerAction action) {
  switch (action) {
    case PowerAction::kSleep: return "Suspend";
    case PowerAction::kRestart: return "Reboot";
    case PowerAction::kShutdown: return "PowerOff";
  }
  return "PowerOff";
}

// Strips the D-Bus remote-error prefix from the message in place, so the text shown is the
// service's own reason.
std::string remote_error_text(GError* error) {
  if (g_dbus_error_is_remote_error(error)) g_dbus_error_strip_remote_error(error);
  return error->message;
}

class LogindSystemControls final : public SystemControls {
 public:
  explicit LogindSystemControls(LinuxControlOptions options)
      : bus_(std::move(options.bus_address), gdbus::system_bus_address, kSystemBusCallTimeoutMs),
        settings_app_(std::move(options.settings_app)) {}

  Status power_action(PowerAction action) override {
    const gdbus::Connection connection = bus_.get();
    if (!connection) return fail(std::string(kSystemBusUnavailableText));
    // The single boolean is logind's interactive flag; FALSE means logind refuses rather than
    // asking for authorization.
    gdbus::CallResult result = gdbus::call(connection.get(), kLogindName, kLogindPath, kManagerInterface,
                                           logind_method(action), g_variant_new("(b)", FALSE), nullptr,
                                           kSystemBusCallTimeoutMs);
    // Any failure, whether refused, timed out or unknown method, becomes the caller's failure
    // text.
    if (result.error) return fail(remote_error_text(result.error.get()));
    return ok_status();
  }

  Status open_settings(const std::string& address) override {
    const auto panel = gnome_settings_panel(address);
    // The program is picked in order: the constructor's option, then ZIVO_SETTINGS_APP, then
    // gnome-control-center. With the option empty and the variable unset, it is
    // gnome-control-center.
    std::string program = settings_app_;
    if (program.empty()) program = get_environment("ZIVO_SETTINGS_APP").value_or("");
    if (program.empty()) program = kDefaultSettingsApp;
    // An address with no panel and a program not found fail alike, before anything is spawned.
    if (!panel || !program_available(program)) return fail(std::string(kNoSettingsAppText));
    const Status started = spawn_detached({program, std::string(*panel)});
    // A spawn failure keeps the system's reason after the common text.
    if (!started) return fail(std::string(kNoSettingsAppText) + ": " + started.error());
    return ok_status();
  }

  Status open_quick_settings() override { return fail(std::string(kNoQuickSettingsText)); }

 private:
  // Asked for a connection on each action, which may be null when the bus cannot be reached.
  gdbus::BusConnection bus_;
  std::string settings_app_;
};

}  // namespace

std::unique_ptr<SystemControls> make_linux_system_controls(LinuxControlOptions options) {
  return std::make_unique<LogindSystemControls>(std::move(options));
}

}  // namespace zivo
