#pragma once
// What a host calls on the application: page messages, media requests, set-up and the exit hook.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bridge/bridge_protocol.h"
#include "core/common/json.h"
#include "core/common/result.h"
#include "core/mediaproto/media_protocol.h"

namespace zivo {

using Reply = std::function<void(Result<Json>)>;

// What a host's run() returns when set-up failed.
inline constexpr int kSetupFailedExitCode = 1;

class PageBridge {
 public:
  virtual ~PageBridge() = default;
  // Any thread. `order` is where the call stands in its page's sending order, when the page said.
  // `reply` is called exactly once, from any thread.
  virtual void on_call(std::string_view label, std::string_view cmd, const Json& args,
                       const std::optional<CallOrder>& order, Reply reply) = 0;
  // Any thread. Page-to-page events fan out to every window.
  virtual void on_emit(std::string_view label, std::string_view event, const Json& payload) = 0;
  // A worker thread of the host, never the event loop; may read files.
  virtual MediaResponse on_media_request(std::string_view path, std::optional<std::string_view> range) = 0;
  // Event-loop thread, once, before any window is shown. A failure means the program cannot run:
  // the host then calls on_exit() and returns without running its loop.
  virtual Status on_setup() = 0;
  // Event-loop thread, when the loop is about to end for any reason.
  virtual void on_exit() = 0;
  // Event-loop thread. Files dragged over a window (true), or gone again (false).
  virtual void on_drag_over(std::string_view /*label*/, bool /*over*/) {}
  // Event-loop thread. Paths dropped on a window, as text (invalid sequences replaced).
  virtual void on_files_dropped(std::string_view /*label*/, std::vector<std::string> /*paths*/) {}
  // Any thread. Runtime values (hit boxes, flags) that a test host may show; read-only.
  virtual Json debug_snapshot() { return Json::object(); }
};

}  // namespace zivo
