/*
 * Serves the app's page to an ordinary browser tab from a loopback HTTP server and connects it to
 * a PageBridge: calls and emits arrive as POSTs, and news goes back over one server-sent event
 * stream per window label. start must run before page_url or run; it resolves the page folder,
 * listens, and makes the random token that every request path must begin with. run owns the loop
 * thread: it calls on_setup, starts the server, runs posted tasks until quit, and then calls
 * on_exit. Connection threads share the window and stream tables under table_mutex_ and the task
 * queue under loop_mutex_. Windows here are only records, and with test hooks the input and window
 * list can be set over HTTP.
 */
#include "host/browser/browser_host.h"

#include <condition_variable>
#include <cstdio>
#include <random>
#include <variant>
#include <vector>

#include "core/bridge/bridge_protocol.h"
#include "core/common/strict_json.h"
#include "core/shell/windows.h"
#include "host/browser/page_files.h"

namespace zivo {
namespace {

// What a tab that stops reading may hold in memory before the oldest news goes.
constexpr std::size_t kMaxQueuedMessages = 2048;
constexpr std::size_t kMaxQueuedBytes = 4 * 1024 * 1024;
// A comment line this often finds tabs that went away without closing their connection.
constexpr std::chrono::seconds kKeepAliveInterval{15};
// The label used when a bridge body or an event-stream query names none.
constexpr std::string_view kDefaultLabel = "main";

constexpr std::string_view kNotACall = "bridge/call needs a call message";
constexpr std::string_view kNotAnEmit = "bridge/emit needs an emit message";
constexpr std::string_view kBadLabel = "a window label is 1 to 64 of a-z, 0-9, '-' and '_'";

// Goes through u8string so the failure message carries the folder as UTF-8 bytes.
std::string path_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Four draws from random_device, each printed as eight hex digits, make a 32-character token.
std::string make_token() {
  std::random_device random;
  std::string token;
  for (int i = 0; i < 4; ++i) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(random()));
    token += hex;
  }
  return token;
}

// Takes as long for a near miss as for a far one, so the token cannot be guessed byte by byte.
bool same_secret(std::string_view given, std::string_view secret) {
  // A length mismatch sets bits at once. The loop still runs the secret's full length and pads a
  // shorter `given` with zero bytes, so the time depends only on the secret's length.
  std::size_t difference = given.size() ^ secret.size();
  for (std::size_t i = 0; i < secret.size(); ++i) {
    const unsigned char other = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    difference |= static_cast<unsigned char>(secret[i]) ^ other;
  }
  return difference == 0;
}

// Only lower-case ASCII is accepted; "Main" or a 65-character label is refused.
bool is_valid_label(std::string_view label) {
  if (label.empty() || label.size() > 64) return false;
  for (const char c : label) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  }
  return true;
}

// The "label" of a bridge body that has already parsed; "main" when absent.
Result<std::string> body_label(std::string_view body) {
  // The body is parsed again here only for "label". A label that is present but not a string, or
  // is badly formed, is an error; it does not fall back to "main".
  auto message = parse_json_strict(body);
  if (!message) return fail(message.error());
  const auto found = message.value().find("label");
  if (found == message.value().end()) return std::string(kDefaultLabel);
  if (!found->is_string() || !is_valid_label(found->get_ref<const std::string&>())) return fail(std::string(kBadLabel));
  return found->get<std::string>();
}

// The fourth member is the streaming writer, which is empty for ordinary responses.
HttpResponse empty(int status) { return HttpResponse{status, {}, {}, {}}; }

HttpResponse text_response(int status, std::string_view text) {
  return HttpResponse{status, {{"Content-Type", "text/plain; charset=utf-8"}}, std::string(text), {}};
}

// A 405 reply names in Allow the one method that the route accepts.
HttpResponse method_not_allowed(std::string_view allowed) {
  return HttpResponse{405, {{"Allow", std::string(allowed)}}, {}, {}};
}

// One SSE event; a line break inside the message starts another data line, which the browser
// joins back with "\n".
void append_event(std::string& out, std::string_view message) {
  // "a\r\nb\nc" becomes "data: a", "data: b" and "data: c" lines, then a blank line that ends the
  // event. A lone '\r' also ends a line, and a trailing break leaves a final empty "data: " line.
  for (;;) {
    const auto end = message.find_first_of("\r\n");
    out += "data: ";
    out += message.substr(0, end);
    out += '\n';
    if (end == std::string_view::npos) break;
    // CR directly followed by LF counts as one break, so CRLF does not add an empty data line.
    const bool crlf = message[end] == '\r' && end + 1 < message.size() && message[end + 1] == '\n';
    message.remove_prefix(end + (crlf ? 2 : 1));
  }
  out += '\n';
}

// The slot a bridge call fills. The mutex and `changed` it inherits are what serve_call waits on,
// and stop.watch lets a shutdown wake that wait.
struct PendingReply : StopWaiter {
  std::optional<Result<Json>> result;
};

}  // namespace

// The messages waiting for one tab's event stream.
struct BrowserHost::EventStream : StopWaiter {
  // queued_bytes is always the total size of `queue`; push, close and write_to keep the two in
  // step.
  std::deque<std::string> queue;
  std::size_t queued_bytes = 0;
  // Once set, push ignores messages and write_to returns; nothing clears it.
  bool closed = false;

  void push(const std::string& message) {
    {
      std::lock_guard lock(mutex);
      if (closed) return;
      // A tab that stops reading must not grow the queue without end; the oldest news goes first.
      // A single message larger than the bound still goes out, alone.
      while (!queue.empty() &&
             (queue.size() >= kMaxQueuedMessages || queued_bytes + message.size() > kMaxQueuedBytes)) {
        // With 2048 messages queued, one push drops one oldest message. A 5 MiB message empties
        // the queue and is then queued alone.
        queued_bytes -= queue.front().size();
        queue.pop_front();
      }
      queue.push_back(message);
      queued_bytes += message.size();
    }
    changed.notify_one();
  }

  // Drops anything unsent and wakes every waiter.
  void close() {
    {
      std::lock_guard lock(mutex);
      closed = true;
      queue.clear();
      queued_bytes = 0;
    }
    changed.notify_all();
  }

  // Writes queued messages until the stream is closed, the server stops or the tab has gone.
  void write_to(HttpStream& out, const StopSignal& stop) {
    // Messages are swapped out under the lock and written without it, so push never waits on a
    // slow socket.
    std::deque<std::string> batch;
    StopSignal& gone = out.peer_gone();
    for (;;) {
      {
        std::unique_lock lock(mutex);
        // Wakes on news, close, server stop or the tab going. If kKeepAliveInterval passes with
        // none of these, the queue is still empty and a keep-alive comment is sent.
        changed.wait_for(lock, kKeepAliveInterval,
                         [&] { return closed || !queue.empty() || stop.requested() || gone.requested(); });
        // Close and stop take priority over pending news: anything still queued then is not
        // written.
        if (closed || stop.requested() || gone.requested()) return;
        batch.swap(queue);
        queued_bytes = 0;
      }
      std::string text;
      // A comment line the browser ignores; writing it is how a tab that went away is noticed.
      if (batch.empty()) text = ": keep-alive\n\n";
      for (const auto& message : batch) append_event(text, message);
      batch.clear();
      // A failed write ends the stream, and the response's Attachment then detaches it.
      if (!out.write(text)) return;
    }
  }
};

// The server calls admit on each head before it reads the body, then calls handle with the full
// request. Both capture `this`, which is why the destructor stops the server before the members
// go.
BrowserHost::BrowserHost(BrowserHostOptions options)
    : options_(std::move(options)),
      server_([this](const HttpRequest& request, StopSignal& stop) { return handle(request, stop); }, HttpLimits{},
              [this](const HttpRequest& head) { return admit(head); }),
      pills_(ScreenInfo{}.width, ScreenInfo{}.height) {
  // The test-hook objects exist only with test_hooks; without them route answers 404 for "test/"
  // paths.
  if (options_.test_hooks) {
    virtual_input_ = std::make_unique<VirtualOverlayInput>([this](std::string_view label) { return has_window(label); },
                                                           ScreenInfo{}.width, ScreenInfo{}.height);
    scripted_windows_ = std::make_unique<ScriptedWindowList>();
  }
}

BrowserHost::~BrowserHost() {
  // Connection threads use the members below; none may outlive them.
  server_.stop();
}

// A second call does nothing. page_root_ is the canonical folder that serve_index and serve_file
// read from, and the token is made only after listening succeeds.
Status BrowserHost::start() {
  if (started_) return ok_status();
  std::error_code error;
  page_root_ = std::filesystem::canonical(options_.page_dir, error);
  // canonical fails on a missing path, and the is_directory check refuses a path to a file.
  if (error || !std::filesystem::is_directory(page_root_, error)) {
    return fail("page folder not found: " + path_text(options_.page_dir));
  }
  if (auto listening = server_.listen(options_.port); !listening) return listening;
  token_ = make_token();
  started_ = true;
  return ok_status();
}

std::string BrowserHost::page_url() const {
  if (!started_) return {};
  return "http://127.0.0.1:" + std::to_string(port()) + "/" + token_ + "/index.html";
}

std::uint16_t BrowserHost::port() const { return server_.port(); }

// A start failure returns 1. An on_setup failure calls on_exit and returns kSetupFailedExitCode
// before the server accepts any connection. bridge_ is set before server_.start so that request
// handlers find it.
int BrowserHost::run(PageBridge& bridge) {
  if (!started_) {
    if (auto started = start(); !started) return 1;
  }
  bridge_ = &bridge;
  if (!bridge.on_setup()) {
    bridge.on_exit();
    bridge_ = nullptr;
    return kSetupFailedExitCode;
  }
  server_.start();

  int exit_code = 0;
  std::unique_lock lock(loop_mutex_);
  for (;;) {
    // Each pass checks quit before tasks, so a quit wins over tasks still queued.
    loop_wake_.wait(lock, [&] { return exit_code_.has_value() || !tasks_.empty(); });
    if (exit_code_) {
      exit_code = *exit_code_;
      break;
    }
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    // Tasks run without the lock, so a task may itself post or quit without deadlocking.
    lock.unlock();
    task();
    lock.lock();
  }
  // Tasks left behind are dropped here, on the loop thread that would have run them.
  std::deque<std::function<void()>> dropped;
  dropped.swap(tasks_);
  lock.unlock();
  // Cleared after unlocking, so destructors of captured objects run without loop_mutex_ held.
  dropped.clear();

  bridge.on_exit();
  // The server stops before bridge_ is cleared, so no connection thread is left to use it.
  server_.stop();
  bridge_ = nullptr;
  return exit_code;
}

// Both notify under the lock: once the loop sees the change it may return and the host may be
// destroyed, which must not happen while the notifying thread still touches it.
void BrowserHost::post(std::function<void()> task) {
  std::lock_guard lock(loop_mutex_);
  tasks_.push_back(std::move(task));
  loop_wake_.notify_one();
}

// Only the first exit code counts; later quits keep it.
void BrowserHost::quit(int exit_code) {
  std::lock_guard lock(loop_mutex_);
  if (!exit_code_) exit_code_ = exit_code;
  loop_wake_.notify_one();
}

// A tab that is open is a window the user sees, whether or not the app has built that label yet
// (the taskbar and lyrics windows are built later): it gets what is sent to its label.
void BrowserHost::deliver_to_all(const std::string& message) {
  // Streams are copied out under table_mutex_ and pushed to after it is released, so a stream's
  // own mutex is never taken while the table lock is held.
  std::vector<std::shared_ptr<EventStream>> targets;
  {
    std::lock_guard lock(table_mutex_);
    for (const auto& [label, stream] : streams_) targets.push_back(stream);
  }
  for (const auto& stream : targets) stream->push(message);
}

// A label with no attached tab drops the message.
void BrowserHost::deliver_to(std::string_view label, const std::string& message) {
  std::shared_ptr<EventStream> target;
  {
    std::lock_guard lock(table_mutex_);
    const auto stream = streams_.find(label);
    if (stream == streams_.end()) return;
    target = stream->second;
  }
  target->push(message);
}

// A duplicate label fails and does not replace the existing window. A new window starts at 0,0
// with its requested size.
Status BrowserHost::create_window(const WindowSpec& details) {
  if (details.label.empty()) return fail("a window needs a label");
  if (options_.test_hooks && details.label == options_.refused_window) {
    return fail("window refused by the test hooks: " + details.label);
  }
  std::lock_guard lock(table_mutex_);
  if (windows_.contains(details.label)) return fail("window already exists: " + details.label);
  windows_.emplace(details.label, WindowRecord{details, WindowRect{0, 0, details.width, details.height}, details.visible, false});
  return ok_status();
}

bool BrowserHost::has_window(std::string_view label) {
  std::lock_guard lock(table_mutex_);
  return windows_.contains(label);
}

// A label that is not found is ignored. The change runs under table_mutex_, so it must not call a
// method that locks it again.
template <class Change>
void BrowserHost::change_window(std::string_view label, Change change) {
  std::lock_guard lock(table_mutex_);
  if (auto window = windows_.find(label); window != windows_.end()) change(window->second);
}

void BrowserHost::show_window(std::string_view label) {
  change_window(label, [](WindowRecord& window) { window.visible = true; });
}

void BrowserHost::hide_window(std::string_view label) {
  change_window(label, [](WindowRecord& window) { window.visible = false; });
}

// Closing a window also takes away its tab's stream and closes it after the lock is released,
// which ends that tab's event response.
void BrowserHost::close_window(std::string_view label) {
  std::shared_ptr<EventStream> stream;
  {
    std::lock_guard lock(table_mutex_);
    const auto window = windows_.find(label);
    if (window == windows_.end()) return;
    windows_.erase(window);
    if (auto found = streams_.find(label); found != streams_.end()) {
      stream = std::move(found->second);
      streams_.erase(found);
    }
  }
  if (stream) stream->close();
}

std::optional<bool> BrowserHost::is_window_visible(std::string_view label) {
  std::lock_guard lock(table_mutex_);
  const auto window = windows_.find(label);
  if (window == windows_.end()) return std::nullopt;
  return window->second.visible;
}

void BrowserHost::set_window_rect(std::string_view label, const WindowRect& rect) {
  change_window(label, [&](WindowRecord& window) { window.rect = rect; });
}

std::optional<WindowRect> BrowserHost::window_rect(std::string_view label) {
  std::lock_guard lock(table_mutex_);
  const auto window = windows_.find(label);
  if (window == windows_.end()) return std::nullopt;
  return window->second.rect;
}

void BrowserHost::set_click_through(std::string_view label, bool click_through) {
  change_window(label, [&](WindowRecord& window) { window.click_through = click_through; });
}

void BrowserHost::set_focusable(std::string_view label, bool focusable) {
  change_window(label, [&](WindowRecord& window) { window.focusable = focusable; });
}

void BrowserHost::set_view_asleep(std::string_view label, bool asleep) {
  change_window(label, [&](WindowRecord& window) { window.asleep = asleep; });
}

// --- requests ---

bool BrowserHost::is_allowed(const HttpRequest& request) const {
  // With port 8123, Host "localhost:8123" passes, while "localhost" without a port or any other
  // name fails. For POST, an Origin that is present must be one of the two loopback origins; a
  // POST with no Origin passes.
  const std::string port_text = std::to_string(port());
  // Only the loopback names: a foreign name that resolves to 127.0.0.1 (DNS rebinding) is refused.
  const auto host = request.header("Host");
  if (!host || (*host != "127.0.0.1:" + port_text && *host != "localhost:" + port_text)) return false;
  if (request.method == "POST") {
    const auto origin = request.header("Origin");
    if (origin && *origin != "http://127.0.0.1:" + port_text && *origin != "http://localhost:" + port_text) {
      return false;
    }
  }
  return true;
}

// Runs on the head alone, before any body is read: a caller without the token or from a foreign
// host or origin costs the server nothing more than its head.
std::optional<HttpResponse> BrowserHost::admit(const HttpRequest& request) const {
  // For "/T/x" the part "T" is compared, and for "/T" alone the whole rest is compared. Every
  // refusal gets the same empty 403.
  if (!is_allowed(request)) return empty(403);
  std::string_view path = request.path;
  if (!path.starts_with('/')) return empty(403);
  path.remove_prefix(1);
  if (!same_secret(path.substr(0, path.find('/')), token_)) return empty(403);
  return std::nullopt;
}

HttpResponse BrowserHost::handle(const HttpRequest& request, StopSignal& stop) {
  // The same check the server ran on the head; it also guarantees that the path starts with '/'.
  if (auto refused = admit(request)) return std::move(*refused);
  std::string_view path = request.path;
  path.remove_prefix(1);
  const auto slash = path.find('/');
  if (slash == std::string_view::npos) {
    // "/TOKEN" alone: the page's relative URLs need the trailing slash.
    return HttpResponse{302, {{"Location", "/" + token_ + "/"}}, {}, {}};
  }
  return route(request, path.substr(slash + 1), stop);
}

HttpResponse BrowserHost::route(const HttpRequest& request, std::string_view route_path, StopSignal& stop) {
  const bool is_get = request.method == "GET";
  const bool is_post = request.method == "POST";
  // Bridge POST routes come first, then test hooks, and every other route accepts only GET. So a
  // POST to index.html gets 405 with "Allow: GET".
  if (route_path == "bridge/call") return is_post ? serve_call(request, stop) : method_not_allowed("POST");
  if (route_path == "bridge/emit") return is_post ? serve_emit(request) : method_not_allowed("POST");
  // Scripted input exists only in a run started with --test-hooks.
  if (route_path.starts_with("test/")) {
    if (!virtual_input_) return empty(404);
    return is_post ? serve_test_hook(request, route_path.substr(5)) : method_not_allowed("POST");
  }
  if (!is_get) return method_not_allowed("GET");
  if (route_path.empty() || route_path == "index.html") return serve_index();
  if (route_path == "zivo-host.js") {
    return HttpResponse{200,
                        {{"Content-Type", "application/javascript; charset=utf-8"}, {"Cache-Control", "no-store"}},
                        std::string(kHostScript),
                        {}};
  }
  if (route_path == "bridge/events") return serve_events(request, stop);
  if (route_path == "debug/windows") return serve_debug_windows();
  // substr(5) keeps the slash, so "media/abc" passes "/abc" to the bridge.
  if (route_path.starts_with("media/")) return serve_media(request, route_path.substr(5));
  return serve_file(route_path);
}

HttpResponse BrowserHost::serve_index() const {
  auto html = read_whole_file(page_root_ / "index.html");
  if (!html) return empty(404);
  return HttpResponse{200,
                      {{"Content-Type", "text/html; charset=utf-8"},
                       {"Content-Security-Policy", browser_page_policy()},
                       {"Cache-Control", "no-store"}},
                      inject_host_script(html.value()),
                      {}};
}

// A route that page_path_segments cannot split gives 400. The content type comes from the last
// segment's name.
HttpResponse BrowserHost::serve_file(std::string_view route_path) const {
  const auto segments = page_path_segments(route_path);
  if (!segments) return empty(400);
  const auto file = find_page_file(page_root_, *segments);
  if (!file) return empty(404);
  auto bytes = read_whole_file(*file);
  if (!bytes) return empty(404);
  return HttpResponse{200, {{"Content-Type", std::string(page_content_type(segments->back()))}}, std::move(bytes.value()), {}};
}

// The connection thread blocks until the bridge's callback delivers a result or a stop is
// requested. Only the first result is kept. The callback holds `pending` by shared_ptr, so it may
// still run after this request has returned 503.
HttpResponse BrowserHost::serve_call(const HttpRequest& request, StopSignal& stop) {
  auto message = parse_page_message(request.body);
  if (!message) return text_response(400, message.error());
  auto* call = std::get_if<CallMessage>(&message.value());
  if (!call) return text_response(400, kNotACall);
  auto label = body_label(request.body);
  if (!label) return text_response(400, label.error());

  auto pending = std::make_shared<PendingReply>();
  stop.watch(pending);
  bridge_->on_call(label.value(), call->cmd, call->args, call_order(*call), [pending](Result<Json> result) {
    {
      std::lock_guard lock(pending->mutex);
      if (pending->result) return;
      pending->result.emplace(std::move(result));
    }
    pending->changed.notify_all();
  });
  std::unique_lock lock(pending->mutex);
  pending->changed.wait(lock, [&] { return pending->result.has_value() || stop.requested(); });
  // Without a result the host is shutting down: the reply would go nowhere.
  if (!pending->result) return empty(503);
  return HttpResponse{200, {{"Content-Type", "application/json"}}, reply_text(call->id, *pending->result), {}};
}

// The reply is 204 as soon as on_emit returns; no result goes back to the page.
HttpResponse BrowserHost::serve_emit(const HttpRequest& request) {
  auto message = parse_page_message(request.body);
  if (!message) return text_response(400, message.error());
  const auto* emit = std::get_if<EmitMessage>(&message.value());
  if (!emit) return text_response(400, kNotAnEmit);
  auto label = body_label(request.body);
  if (!label) return text_response(400, label.error());
  bridge_->on_emit(label.value(), emit->event, emit->payload);
  return empty(204);
}

// Compares pointers so that a stream already replaced by a newer tab does not remove that tab's
// slot; the stream itself is closed either way.
void BrowserHost::detach_stream(const std::string& label, const std::shared_ptr<EventStream>& events) {
  {
    std::lock_guard lock(table_mutex_);
    // A newer tab of the same label may already hold the slot.
    if (auto found = streams_.find(label); found != streams_.end() && found->second == events) streams_.erase(found);
  }
  events->close();
}

HttpResponse BrowserHost::serve_events(const HttpRequest& request, StopSignal& stop) {
  // A malformed query gives 400, and an absent label gives "main". The new tab takes the label's
  // slot, and the older tab's stream is closed, which ends its response.
  auto given = query_value(request.query, "label");
  if (!given) return text_response(400, kBadLabel);
  const std::string label = given.value().value_or(std::string(kDefaultLabel));
  if (!is_valid_label(label)) return text_response(400, kBadLabel);

  auto events = std::make_shared<EventStream>();
  stop.watch(events);
  std::shared_ptr<EventStream> replaced;
  {
    std::lock_guard lock(table_mutex_);
    auto& slot = streams_[label];
    replaced = std::exchange(slot, events);
  }
  if (replaced) replaced->close();

  // Detaches when the response goes away, also when its head could not even be written.
  struct Attachment {
    BrowserHost* host;
    std::string label;
    std::shared_ptr<EventStream> events;
    ~Attachment() { host->detach_stream(label, events); }
  };
  // Shared by copies of the writer; detaching happens when the last copy is destroyed, whether or
  // not the writer ever ran.
  std::shared_ptr<Attachment> attachment(new Attachment{this, label, events});
  return HttpResponse{200,
                      {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-store"}},
                      {},
                      [attachment, &stop](HttpStream& out) {
                        // Makes a disconnect wake the stream's wait as well.
                        out.peer_gone().watch(attachment->events);
                        attachment->events->write_to(out, stop);
                      }};
}

// The Range header goes to the bridge unchanged; a status of 400 or above is always sent with an
// empty body.
HttpResponse BrowserHost::serve_media(const HttpRequest& request, std::string_view reference) {
  const auto range = request.header("Range");
  MediaResponse media = bridge_->on_media_request(reference, range);
  HttpResponse response{media.status, std::move(media.headers), std::move(media.body), {}};
  if (response.status >= 400) response.body.clear();
  return response;
}

// Every record in windows_ was created, hence "created" is true. "attached" tells whether a tab
// holds the label's event stream. Dumping with replace turns invalid UTF-8 into replacement
// characters instead of throwing.
HttpResponse BrowserHost::serve_debug_windows() {
  Json windows = Json::array();
  {
    std::lock_guard lock(table_mutex_);
    for (const auto& [label, window] : windows_) {
      windows.push_back({{"label", label},
                         {"url", window.details.url},
                         {"title", window.details.title},
                         {"created", true},
                         {"visible", window.visible},
                         {"attached", streams_.contains(label)},
                         {"x", window.rect.x},
                         {"y", window.rect.y},
                         {"width", window.rect.width},
                         {"height", window.rect.height},
                         {"click_through", window.click_through},
                         {"focusable", window.focusable},
                         {"asleep", window.asleep}});
    }
  }
  Json body = {{"windows", std::move(windows)}, {"app", bridge_->debug_snapshot()}, {"pill", pills_.to_json()}};
  if (virtual_input_) body["input"] = virtual_input_->to_json();
  return HttpResponse{200,
                      {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}},
                      body.dump(-1, ' ', false, Json::error_handler_t::replace),
                      {}};
}

// virtual_input_ and scripted_windows_ exist whenever this is reached, since route answers 404 for
// test paths without them. An unknown hook name gives 404.
HttpResponse BrowserHost::serve_test_hook(const HttpRequest& request, std::string_view hook) {
  if (hook == "drop" || hook == "drag-over") return serve_drop_hook(request, hook);
  if (hook == "window-actions") {
    return HttpResponse{200, {{"Content-Type", "application/json"}}, scripted_windows_->actions().dump(), {}};
  }
  if (hook == "open-windows") {
    auto list = parse_json_strict(request.body);
    if (!list) return text_response(400, list.error());
    if (auto set = scripted_windows_->set_windows(list.value()); !set) return text_response(400, set.error());
    return empty(204);
  }
  // The hook name picks which VirtualOverlayInput setter receives the parsed body.
  Status (VirtualOverlayInput::*set)(const Json&) = nullptr;
  if (hook == "pointer") set = &VirtualOverlayInput::set_pointer;
  if (hook == "keys") set = &VirtualOverlayInput::set_keys;
  if (hook == "foreground") set = &VirtualOverlayInput::set_foreground;
  if (set == nullptr) return empty(404);
  auto body = parse_json_strict(request.body);
  if (!body) return text_response(400, body.error());
  if (auto applied = (virtual_input_.get()->*set)(body.value()); !applied) return text_response(400, applied.error());
  return empty(204);
}

}  // namespace zivo

namespace zivo {

// Files dragged over or dropped on a window, as a desktop host reports them:
// drag-over {"label": "main", "over": true}; drop {"label": "main", "paths": ["/a", ...]}.
HttpResponse BrowserHost::serve_drop_hook(const HttpRequest& request, std::string_view hook) {
  // A missing label defaults to kNotchLabel. A body that is not an object gives a null label and
  // so a 400. The work is posted to the loop thread, so 204 means accepted, not yet handled.
  auto body = parse_json_strict(request.body);
  if (!body) return text_response(400, body.error());
  const Json& value = body.value();
  const Json label = value.is_object() ? value.value("label", Json(std::string(kNotchLabel))) : Json();
  if (!label.is_string()) return text_response(400, "label must be a window label");
  if (hook == "drag-over") {
    if (!value.contains("over") || !value["over"].is_boolean()) return text_response(400, "over must be a boolean");
    post([this, label = label.get<std::string>(), over = value["over"].get<bool>()] {
      if (bridge_ != nullptr) bridge_->on_drag_over(label, over);
    });
    return empty(204);
  }
  if (!value.contains("paths") || !value["paths"].is_array()) return text_response(400, "paths must be a list of texts");
  std::vector<std::string> paths;
  // One entry that is not a string refuses the whole list, and nothing is posted.
  for (const Json& path : value["paths"]) {
    if (!path.is_string()) return text_response(400, "paths must be a list of texts");
    paths.push_back(path.get<std::string>());
  }
  post([this, label = label.get<std::string>(), paths = std::move(paths)]() mutable {
    if (bridge_ != nullptr) bridge_->on_files_dropped(label, std::move(paths));
  });
  return empty(204);
}

}  // namespace zivo
