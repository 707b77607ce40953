#pragma once
// A session bus of one test's own, for tests that must see only the D-Bus services they started
// (the MPRIS tests choose among every player on the bus, and tests run in parallel). Ended by PID.
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "child_process.h"

namespace zivo::test {

class PrivateBus {
 public:
  PrivateBus() {
    std::random_device random;
    folder_ = std::filesystem::temp_directory_path() / ("zivo-bus-" + std::to_string(random()));
    std::filesystem::create_directories(folder_);
    const std::string socket = (folder_ / "bus").string();
    daemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket});
    wait_until([&] {
      struct stat info {};
      return stat(socket.c_str(), &info) == 0;
    });
    address_ = "unix:path=" + socket;
  }
  ~PrivateBus() {
    daemon_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool started() const { return daemon_->started(); }
  const std::string& address() const { return address_; }
  // For a child's environment.
  std::string env() const { return "DBUS_SESSION_BUS_ADDRESS=" + address_; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<ChildProcess> daemon_;
  std::string address_;
};

}  // namespace zivo::test
