// Ending a process on Linux: SIGTERM, then SIGKILL when it is still there after a grace. Both go
// through a pidfd, so a pid that is reused while Zivo waits can never receive the second signal.
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <string>

#include "platform/linux/system_linux.h"

namespace zivo {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A zombie has ended already; only its parent's wait is missing.
bool zombie(std::uint32_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

int send_signal(int pidfd, int signal) {
  return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0)) == 0 ? 0 : errno;
}

// A pidfd becomes readable once its process has ended.
bool ended_within(int pidfd, int milliseconds) {
  pollfd watch{pidfd, POLLIN, 0};
  for (;;) {
    const int ready = poll(&watch, 1, milliseconds);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

class SignalProcessControl final : public ProcessControl {
 public:
  std::uint32_t own_pid() override { return static_cast<std::uint32_t>(getpid()); }

  EndProcessOutcome end_process(std::uint32_t pid) override {
    // Above INT_MAX the number would turn negative as a pid_t, and kill(-1) means "everyone".
    if (pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX)) return EndProcessOutcome::kNotFound;
    const Descriptor pidfd(static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0)));
    if (pidfd.get() < 0 || zombie(pid)) return EndProcessOutcome::kNotFound;

    const int asked = send_signal(pidfd.get(), SIGTERM);
    if (asked == ESRCH) return EndProcessOutcome::kNotFound;
    if (asked != 0) return EndProcessOutcome::kFailed;  // EPERM: another user's process
    if (ended_within(pidfd.get(), kEndProcessGraceMs)) return EndProcessOutcome::kEnded;

    const int killed = send_signal(pidfd.get(), SIGKILL);
    if (killed == ESRCH) return EndProcessOutcome::kEnded;
    if (killed != 0) return EndProcessOutcome::kFailed;
    return ended_within(pidfd.get(), kEndProcessKillWaitMs) ? EndProcessOutcome::kEnded : EndProcessOutcome::kFailed;
  }
};

}  // namespace

std::unique_ptr<ProcessControl> make_signal_process_control() { return std::make_unique<SignalProcessControl>(); }

}  // namespace zivo
