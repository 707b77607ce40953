// Shell-open on Linux: the desktop's opener program (xdg-open unless ZIVO_OPENER names another)
// started with the target as its only argument, never through a shell.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

#include "core/url/external_url.h"
#include "ports/environment.h"
#include "ports/launcher.h"

extern char** environ;

namespace zivo {
namespace {

constexpr const char* kDefaultOpener = "xdg-open";

class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
    // The opener starts with no blocked signals and SIGPIPE at its default, whatever the calling
    // thread has set up for itself.
    posix_spawnattr_init(&attributes_);
    sigset_t none, pipe;
    sigemptyset(&none);
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &pipe);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

class XdgLauncher final : public Launcher {
 public:
  Status shell_open(const std::string& target) override {
    if (Status checked = check_launch_target(target); !checked.ok()) return checked;
    std::string opener = get_environment("ZIVO_OPENER").value_or("");
    if (opener.empty()) opener = kDefaultOpener;

    std::string argument = target;
    char* argv[] = {opener.data(), argument.data(), nullptr};
    SpawnSettings settings;
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, opener.c_str(), settings.actions(), settings.attributes(),
                                   argv, environ);
    if (error != 0) {
      return fail(
          launch_failure_text(target, std::error_code(error, std::generic_category()).message()));
    }
    // The caller is the event loop: the child is reaped on a thread of its own so that neither a
    // slow opener blocks it nor a finished one lingers as a zombie.
    try {
      std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
      }).detach();
    } catch (const std::system_error&) {
      // No thread to spare: the opener still runs and the only cost is one zombie until exit.
    }
    return ok_status();
  }
};

}  // namespace

std::unique_ptr<Launcher> make_system_launcher() { return std::make_unique<XdgLauncher>(); }

}  // namespace zivo
