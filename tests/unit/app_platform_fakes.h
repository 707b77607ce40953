#pragma once
// The OS parts an App needs beside its Shell, as small in-memory stand-ins for app-layer tests. The
// real adapters have their own integration tests.
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "../support/recording_shell.h"
#include "app/app.h"

namespace zivo::test {

class RecordingLauncher : public Launcher {
 public:
  Status shell_open(const std::string& target) override {
    opened.push_back(target);
    return ok_status();
  }
  std::vector<std::string> opened;
};

class CountingMemory : public ProcessMemory {
 public:
  std::uint32_t trim_process_tree() override {
    ++trims;
    return 3;  // Zivo and two web-view processes
  }
  std::atomic<int> trims{0};
};

class MemoryStartupEntry : public StartupEntry {
 public:
  bool is_enabled() override {
    std::lock_guard lock(mutex);
    return enabled;
  }
  Result<bool> set_enabled(bool on) override {
    std::lock_guard lock(mutex);
    ++sets;
    if (failure) return fail(*failure);
    enabled = on;
    return on;
  }
  std::mutex mutex;
  bool enabled = false;
  std::optional<std::string> failure;
  int sets = 0;
};

// Also keeps what the plain recording shell drops: rectangles and visibility.
class WindowShell : public RecordingShell {
 public:
  void show_window(std::string_view label) override { visible_[std::string(label)] = true; }
  void hide_window(std::string_view label) override { visible_[std::string(label)] = false; }
  std::optional<bool> is_window_visible(std::string_view label) override {
    if (!has_window(label)) return std::nullopt;
    const auto found = visible_.find(std::string(label));
    return found == visible_.end() ? true : found->second;
  }
  void set_window_rect(std::string_view label, const WindowRect& rect) override { rects_[std::string(label)] = rect; }
  std::optional<WindowRect> window_rect(std::string_view label) override {
    const auto found = rects_.find(std::string(label));
    if (!has_window(label) || found == rects_.end()) return std::nullopt;
    return found->second;
  }

  std::map<std::string, bool> visible_;
  std::map<std::string, WindowRect> rects_;
};

// Calls a command as a page does and waits for the answer, running the loop's tasks meanwhile.
inline Result<Json> call_command(App& app, RecordingShell& shell, std::string_view cmd, const Json& args = Json(),
                                 const std::optional<CallOrder>& order = {}) {
  auto promise = std::make_shared<std::promise<Result<Json>>>();
  auto answer = promise->get_future();
  app.on_call("main", cmd, args, order, [promise](Result<Json> result) { promise->set_value(std::move(result)); });
  while (answer.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) shell.run_posted();
  return answer.get();
}

}  // namespace zivo::test
