// Shell-open on Linux: the desktop's opener program (xdg-open unless ZIVO_OPENER names another)
// started with the target as its only argument, never through a shell.
#include "core/url/external_url.h"
#include "platform/linux/spawn_detached.h"
#include "ports/environment.h"
#include "ports/launcher.h"

namespace zivo {
namespace {

constexpr const char* kDefaultOpener = "xdg-open";

class XdgLauncher final : public Launcher {
 public:
  Status shell_open(const std::string& target) override {
    if (Status checked = check_launch_target(target); !checked.ok()) return checked;
    std::string opener = get_environment("ZIVO_OPENER").value_or("");
    if (opener.empty()) opener = kDefaultOpener;
    const Status started = spawn_detached({opener, target});
    if (!started) return fail(launch_failure_text(target, started.error()));
    return ok_status();
  }
};

}  // namespace

std::unique_ptr<Launcher> make_system_launcher() { return std::make_unique<XdgLauncher>(); }

}  // namespace zivo
