#pragma once
// A private Xvfb on the first free display number (-displayfd picks it), ended by its PID. One
// serves a whole test program (instance()); a test that kills its server starts its own.
#include <poll.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace zivo::test {

class XvfbServer {
 public:
  static XvfbServer& instance() {
    static XvfbServer server;
    return server;
  }

  XvfbServer() {
    if (!program_on_path("Xvfb")) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    process_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"});
    close(fds[1]);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    while (poll(&wait, 1, 10000) > 0) {
      char c = 0;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }

  bool running() const { return process_ && process_->started() && !display_.empty(); }
  const std::string& display() const { return display_; }
  pid_t pid() const { return process_ ? process_->pid() : -1; }
  void shut_down() { process_.reset(); }

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string display_;
};

}  // namespace zivo::test
