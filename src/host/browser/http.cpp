#include "host/browser/http.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <tuple>

#include "ports/socket.h"

namespace zivo {
namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lower(x) == lower(y);
         });
}

bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), is_token_char); }

// Visible ASCII and any byte above it; no spaces or controls.
bool is_target_char(char c) { return static_cast<unsigned char>(c) > 0x20 && c != 0x7f; }

bool is_field_value_char(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte == '\t' || (byte >= 0x20 && byte != 0x7f);
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// True when a comma-separated header value such as Connection holds `token`.
bool has_token(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const auto comma = list.find(',');
    if (equals_ignoring_case(trim(list.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Unknown";
  }
}

// The server frames every message itself; a handler's own framing headers would contradict it.
bool is_framing_header(std::string_view name) {
  return equals_ignoring_case(name, "Content-Length") || equals_ignoring_case(name, "Connection") ||
         equals_ignoring_case(name, "Transfer-Encoding");
}

std::string plain_response(int status, std::string_view text) {
  std::string out = format_response_head(status, {{"Content-Type", "text/plain; charset=utf-8"},
                                                   {"Content-Length", std::to_string(text.size())},
                                                   {"Connection", "close"}});
  out += text;
  return out;
}

using Clock = std::chrono::steady_clock;

// How long a refused client may still send before the connection closes, and how much of it is read.
constexpr std::chrono::milliseconds kDrainTime{1'000};
constexpr std::chrono::milliseconds kDrainIdle{100};
constexpr std::size_t kDrainBytes = 1024 * 1024;

// Reads once more into `buffer`; false when the peer closed, the read failed or `deadline` passed.
bool fill_before(TcpStream& stream, std::string& buffer, Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0 || !stream.set_read_timeout(left)) return false;
  char chunk[16 * 1024];
  const auto got = stream.read_some(chunk, sizeof chunk);
  if (!got || got.value() == 0) return false;
  buffer.append(chunk, got.value());
  return true;
}

// Sends the answer to a request that cannot be served, then reads what the client still sends for a
// moment: closing with unread input would reset the connection and could destroy the answer in
// flight. The moment is bounded as a whole, so a client dripping bytes cannot stretch it.
void refuse_with(TcpStream& stream, std::string_view response) {
  if (!stream.write_all(response)) return;
  const auto deadline = Clock::now() + kDrainTime;
  char chunk[16 * 1024];
  for (std::size_t drained = 0; drained < kDrainBytes;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || !stream.set_read_timeout(std::min(left, kDrainIdle))) return;
    const auto got = stream.read_some(chunk, sizeof chunk);
    if (!got || got.value() == 0) return;
    drained += got.value();
  }
}

void refuse(TcpStream& stream, int status, std::string_view text) { refuse_with(stream, plain_response(status, text)); }

class ConnectionStream final : public HttpStream {
 public:
  explicit ConnectionStream(TcpStream& stream) : stream_(stream) {}
  bool write(std::string_view data) override { return stream_.write_all(data).ok(); }
  StopSignal& peer_gone() override { return gone_; }

 private:
  TcpStream& stream_;
  StopSignal gone_;
};

// A stream's client sends nothing after its request, so a read that ends means it has gone (or,
// on the server's stop or the stream's end, that the connection is being shut down).
void watch_for_close(TcpStream& stream, StopSignal& gone) {
  if (stream.set_read_timeout(std::chrono::milliseconds(0))) {
    char sink[512];
    for (;;) {
      const auto got = stream.read_some(sink, sizeof sink);
      if (!got || got.value() == 0) break;
    }
  }
  gone.request();
}

}  // namespace

void StopSignal::watch(const std::shared_ptr<StopWaiter>& waiter) {
  std::lock_guard lock(mutex_);
  std::erase_if(waiters_, [](const auto& known) { return known.expired(); });
  waiters_.push_back(waiter);
}

void StopSignal::request() {
  requested_ = true;
  std::vector<std::weak_ptr<StopWaiter>> waiters;
  {
    std::lock_guard lock(mutex_);
    waiters = waiters_;
  }
  for (const auto& weak : waiters) {
    const auto waiter = weak.lock();
    if (!waiter) continue;
    // Taking the waiter's mutex orders the flag before its next check, so the wake-up is not lost.
    { std::lock_guard lock(waiter->mutex); }
    waiter->changed.notify_all();
  }
}

std::optional<std::string_view> find_header(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (equals_ignoring_case(key, name)) return std::string_view(value);
  }
  return std::nullopt;
}

Result<HttpRequest> parse_request_head(std::string_view head) {
  HttpRequest request;
  const auto line_end = head.find("\r\n");
  const std::string_view line = head.substr(0, line_end);
  std::string_view rest = line_end == std::string_view::npos ? std::string_view() : head.substr(line_end + 2);

  const auto first_space = line.find(' ');
  const auto second_space = first_space == std::string_view::npos ? first_space : line.find(' ', first_space + 1);
  if (second_space == std::string_view::npos || line.find(' ', second_space + 1) != std::string_view::npos) {
    return fail("malformed request line");
  }
  const std::string_view method = line.substr(0, first_space);
  const std::string_view target = line.substr(first_space + 1, second_space - first_space - 1);
  const std::string_view version = line.substr(second_space + 1);
  if (!is_token(method)) return fail("malformed method");
  if (target.empty() || !std::all_of(target.begin(), target.end(), is_target_char)) {
    return fail("malformed request target");
  }
  if (version == "HTTP/1.1") {
    request.minor_version = 1;
  } else if (version == "HTTP/1.0") {
    request.minor_version = 0;
  } else {
    return fail("unsupported HTTP version");
  }
  request.method = method;
  request.target = target;
  const auto question = target.find('?');
  request.path = target.substr(0, question);
  if (question != std::string_view::npos) request.query = target.substr(question + 1);

  std::optional<std::uint64_t> content_length;
  int hosts = 0;
  while (!rest.empty()) {
    const auto end = rest.find("\r\n");
    const std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);

    const auto colon = field.find(':');
    if (colon == std::string_view::npos) return fail("malformed header line");
    const std::string_view name = field.substr(0, colon);
    // A name must be a token, which also refuses obsolete line folding (leading white space).
    if (!is_token(name)) return fail("malformed header name");
    const std::string_view value = trim(field.substr(colon + 1));
    if (!std::all_of(value.begin(), value.end(), is_field_value_char)) return fail("malformed header value");

    if (equals_ignoring_case(name, "Content-Length")) {
      std::uint64_t length = 0;
      const auto [end_of_number, error] = std::from_chars(value.data(), value.data() + value.size(), length);
      if (value.empty() || error != std::errc() || end_of_number != value.data() + value.size()) {
        return fail("malformed Content-Length");
      }
      if (content_length && *content_length != length) return fail("conflicting Content-Length headers");
      content_length = length;
    } else if (equals_ignoring_case(name, "Host")) {
      if (++hosts > 1) return fail("more than one Host header");
    }
    request.headers.emplace_back(name, value);
  }
  request.content_length = content_length.value_or(0);
  return request;
}

std::string format_response_head(int status, const HttpHeaders& headers) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason_phrase(status)) + "\r\n";
  for (const auto& [name, value] : headers) {
    // A line break in a header would let a value write headers of its own.
    if (name.find_first_of("\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) {
      continue;
    }
    out += name;
    out += ": ";
    out += value;
    out += "\r\n";
  }
  out += "\r\n";
  return out;
}

// One open connection, as eviction and stop() see it.
struct OpenConnection {
  TcpStream* stream = nullptr;
  // Waiting for a request's head: the only time a connection may be closed to make room.
  bool waiting = true;
  // It has made an admitted request: it belongs to a page, so it goes after those that have not.
  bool admitted = false;
  Clock::time_point since = Clock::now();
};

// Shared by the server and its detached connection threads, so it outlives whichever ends last.
struct HttpServerState {
  HttpHandler handler;
  HttpAdmission admission;
  HttpLimits limits;
  TcpListener listener;
  StopSignal stop;
  std::mutex mutex;
  std::condition_variable idle;
  std::size_t live = 0;
  bool stopping = false;
  std::vector<OpenConnection> open;  // shut down on stop, to wake their threads

  void set_waiting(const TcpStream* stream, bool waiting, bool admitted) {
    std::lock_guard lock(mutex);
    for (auto& connection : open) {
      if (connection.stream != stream) continue;
      if (connection.waiting != waiting) connection.since = Clock::now();
      connection.waiting = waiting;
      connection.admitted = connection.admitted || admitted;
      return;
    }
  }

  // Under `mutex`: shuts down the connection that has waited longest for a request, preferring one
  // that never made an admitted request. False when every connection is busy.
  bool evict_one() {
    OpenConnection* victim = nullptr;
    for (auto& connection : open) {
      if (!connection.waiting) continue;
      if (victim == nullptr || std::tie(connection.admitted, connection.since) < std::tie(victim->admitted, victim->since)) {
        victim = &connection;
      }
    }
    if (victim == nullptr) return false;
    // A socket call that does not block, so it may run under the lock that keeps the stream alive.
    victim->stream->shutdown();
    victim->waiting = false;
    return true;
  }
};

namespace {

// One connection from its first byte to its close; runs on a detached thread.
void serve_connection(HttpServerState& state, TcpStream& stream) {
  const HttpLimits& limits = state.limits;
  StopSignal& stop = state.stop;
  if (!stream.set_write_timeout(limits.write_timeout)) return;

  std::string buffer;
  Clock::time_point head_deadline = Clock::now() + limits.head_timeout;
  for (bool first = true; !stop.requested(); first = false) {
    state.set_waiting(&stream, true, false);
    if (!first) {
      if (buffer.empty() && !fill_before(stream, buffer, Clock::now() + limits.idle_timeout)) return;
      head_deadline = Clock::now() + limits.head_timeout;
    }
    std::size_t head_end;
    for (;;) {
      // Clients may send a stray line break between requests.
      while (buffer.starts_with("\r\n")) buffer.erase(0, 2);
      head_end = buffer.find(kHeadEnd);
      if (head_end != std::string::npos) break;
      if (buffer.size() > limits.max_head_bytes) {
        refuse(stream, 431, "request head too large");
        return;
      }
      // A head that has not arrived by its deadline is a client holding a slot: just close.
      if (!fill_before(stream, buffer, head_deadline)) return;
    }
    state.set_waiting(&stream, false, false);
    if (head_end > limits.max_head_bytes) {
      refuse(stream, 431, "request head too large");
      return;
    }

    auto parsed = parse_request_head(std::string_view(buffer).substr(0, head_end));
    if (!parsed) {
      refuse(stream, 400, parsed.error());
      return;
    }
    HttpRequest request = std::move(parsed.value());
    if (state.admission) {
      if (auto refused = state.admission(request)) {
        HttpHeaders headers;
        for (auto& header : refused->headers) {
          if (!is_framing_header(header.first)) headers.push_back(std::move(header));
        }
        headers.emplace_back("Content-Length", std::to_string(refused->body.size()));
        headers.emplace_back("Connection", "close");
        refuse_with(stream, format_response_head(refused->status, headers) + refused->body);
        return;
      }
    }
    if (request.header("Transfer-Encoding")) {
      refuse(stream, 501, "only bodies with a Content-Length are supported");
      return;
    }
    if (request.content_length > limits.max_body_bytes) {
      refuse(stream, 413, "request body too large");
      return;
    }

    const std::size_t body_start = head_end + kHeadEnd.size();
    const std::size_t message_end = body_start + static_cast<std::size_t>(request.content_length);
    if (buffer.size() < message_end) {
      const auto expect = request.header("Expect");
      if (expect && equals_ignoring_case(*expect, "100-continue")) {
        if (!stream.write_all(format_response_head(100, {}))) return;
      }
    }
    const Clock::time_point body_deadline = Clock::now() + limits.body_timeout;
    while (buffer.size() < message_end) {
      if (!fill_before(stream, buffer, body_deadline)) return;
    }
    request.body = buffer.substr(body_start, message_end - body_start);
    buffer.erase(0, message_end);
    state.set_waiting(&stream, false, true);

    const auto connection = request.header("Connection");
    const bool keep_alive = request.minor_version == 1 && !(connection && has_token(*connection, "close"));

    HttpResponse response;
    try {
      response = state.handler(request, stop);
    } catch (const std::exception&) {
      (void)stream.write_all(plain_response(500, "internal error"));
      return;
    }

    HttpHeaders headers;
    for (auto& header : response.headers) {
      if (!is_framing_header(header.first)) headers.push_back(std::move(header));
    }
    if (response.stream) {
      headers.emplace_back("Connection", "close");
      if (!stream.write_all(format_response_head(response.status, headers))) return;
      ConnectionStream writer(stream);
      std::thread watcher;
      try {
        watcher = std::thread(watch_for_close, std::ref(stream), std::ref(writer.peer_gone()));
      } catch (const std::system_error&) {
        // Without a watcher a gone peer is still found by the next write that fails.
      }
      response.stream(writer);
      stream.shutdown();
      if (watcher.joinable()) watcher.join();
      return;
    }
    const bool has_body = response.status >= 200 && response.status != 204 && response.status != 304;
    if (has_body) headers.emplace_back("Content-Length", std::to_string(response.body.size()));
    if (!keep_alive) headers.emplace_back("Connection", "close");
    std::string out = format_response_head(response.status, headers);
    if (has_body) out += response.body;
    if (!stream.write_all(out) || !keep_alive) return;
  }
}

// Owns `stream`, which the accept loop has already counted and registered.
void run_connection(std::shared_ptr<HttpServerState> state, TcpStream* raw_stream) {
  const std::unique_ptr<TcpStream> stream(raw_stream);
  serve_connection(*state, *stream);
  {
    std::lock_guard lock(state->mutex);
    std::erase_if(state->open, [&](const OpenConnection& open) { return open.stream == stream.get(); });
    --state->live;
  }
  stream->close();
  state->idle.notify_all();
}

void accept_loop(const std::shared_ptr<HttpServerState>& state) {
  const std::size_t limit = state->limits.max_connections;
  for (;;) {
    auto accepted = state->listener.accept();
    if (state->stop.requested()) return;
    if (!accepted) {
      // Out of descriptors or a similar passing shortage: try again shortly instead of spinning.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    auto stream = std::make_unique<TcpStream>(std::move(accepted.value()));
    bool full = false;
    {
      std::lock_guard lock(state->mutex);
      if (state->stopping) return;
      // An evicted connection's thread ends a moment later; until then it still counts, so the
      // count may pass the limit by the evictions in flight, never by more than the limit again.
      if (state->live >= limit && (state->live >= 2 * limit || !state->evict_one())) {
        full = true;
      } else {
        // Registered here, in the order of arrival, so eviction never mistakes a connection whose
        // thread has yet to start for a newer one.
        ++state->live;
        state->open.push_back(OpenConnection{stream.get()});
      }
    }
    if (full) {
      (void)stream->set_write_timeout(std::chrono::milliseconds(1'000));
      (void)stream->write_all(plain_response(503, "too many connections"));
      continue;
    }
    TcpStream* raw = stream.release();
    try {
      std::thread(run_connection, state, raw).detach();
    } catch (const std::system_error&) {
      {
        std::lock_guard lock(state->mutex);
        std::erase_if(state->open, [&](const OpenConnection& open) { return open.stream == raw; });
        --state->live;
      }
      delete raw;
      state->idle.notify_all();
    }
  }
}

}  // namespace

HttpServer::HttpServer(HttpHandler handler, HttpLimits limits, HttpAdmission admission)
    : state_(std::make_shared<HttpServerState>()) {
  state_->handler = std::move(handler);
  state_->admission = std::move(admission);
  state_->limits = limits;
}

HttpServer::~HttpServer() { stop(); }

Status HttpServer::listen(std::uint16_t port) {
  auto listener = TcpListener::bind_loopback(port);
  if (!listener) return fail("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + listener.error());
  state_->listener = std::move(listener.value());
  return ok_status();
}

std::uint16_t HttpServer::port() const { return state_->listener.port(); }

void HttpServer::start() {
  if (accept_thread_.joinable() || state_->stop.requested()) return;
  accept_thread_ = std::thread(accept_loop, state_);
}

void HttpServer::stop() {
  {
    // Wakes reads and writes blocked on idle or stalled connections. A socket call that does not
    // block, so it may run under the lock that keeps each stream alive meanwhile.
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    for (const OpenConnection& connection : state_->open) connection.stream->shutdown();
  }
  // Then handlers waiting on something else; whatever they answer now goes nowhere.
  state_->stop.request();
  state_->listener.interrupt();
  if (accept_thread_.joinable()) accept_thread_.join();
  state_->listener.close();
  std::unique_lock lock(state_->mutex);
  state_->idle.wait(lock, [&] { return state_->live == 0; });
}

}  // namespace zivo
