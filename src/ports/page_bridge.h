#pragma once
// What a host calls on the application: page messages, media requests, set-up and the exit hook.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"
#include "core/common/result.h"
#include "core/mediaproto/media_protocol.h"

namespace zivo {

using Reply = std::function<void(Result<Json>)>;

class PageBridge {
 public:
  virtual ~PageBridge() = default;
  // Any thread. `reply` is called exactly once, from any thread.
  virtual void on_call(std::string_view label, std::string_view cmd, const Json& args, Reply reply) = 0;
  // Any thread. Page-to-page events fan out to every window.
  virtual void on_emit(std::string_view label, std::string_view event, const Json& payload) = 0;
  // A worker thread of the host, never the event loop; may read files.
  virtual MediaResponse on_media_request(std::string_view path, std::optional<std::string_view> range) = 0;
  // Event-loop thread, once, before any window is shown.
  virtual void on_setup() = 0;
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
