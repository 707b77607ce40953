#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the browser host: one thread per connection,
// keep-alive, bodies by Content-Length only, and streamed responses for Server-Sent Events.
// Any local process can connect, so nothing a client does may hold the server: every head, body
// and write has a deadline, a request is admitted before its body is read, and when every slot is
// taken the connection that has waited longest for a request makes room.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/common/result.h"

namespace zivo {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The first header of that name, compared without ASCII case.
std::optional<std::string_view> find_header(const HttpHeaders& headers, std::string_view name);

struct HttpRequest {
  std::string method;
  std::string target;  // as sent
  std::string path;    // the target up to '?'
  std::string query;   // after '?'
  int minor_version = 1;
  HttpHeaders headers;
  std::uint64_t content_length = 0;
  std::string body;

  std::optional<std::string_view> header(std::string_view name) const { return find_header(headers, name); }
};

// Something a StopSignal wakes: it waits on `changed` under `mutex` and checks the signal in its
// wait condition.
struct StopWaiter {
  virtual ~StopWaiter() = default;
  std::mutex mutex;
  std::condition_variable changed;
};

// The server's stop request, for handlers that wait on something else. Not std::stop_token: with
// GCC 12's library for mingw, removing a stop_callback that another thread has just run can hang.
class StopSignal {
 public:
  bool requested() const { return requested_; }
  // Wakes `waiter` when stop is requested; held weakly, so a waiter may simply go away.
  void watch(const std::shared_ptr<StopWaiter>& waiter);
  void request();

 private:
  std::atomic<bool> requested_{false};
  std::mutex mutex_;
  std::vector<std::weak_ptr<StopWaiter>> waiters_;
};

// The writer of a streamed response body.
class HttpStream {
 public:
  virtual ~HttpStream() = default;
  // False once the peer has gone, has not taken the data within the write time-out, or the server
  // stops.
  virtual bool write(std::string_view data) = 0;
  // Requested once the peer has closed the connection, so a writer waiting for news can end
  // without waiting for a write to fail.
  virtual StopSignal& peer_gone() = 0;
};

struct HttpResponse {
  int status = 200;
  HttpHeaders headers;
  std::string body;
  // When set, the head goes out without a length, this writes the body on the connection thread,
  // and the connection closes when it returns.
  std::function<void(HttpStream&)> stream;
};

struct HttpLimits {
  std::size_t max_head_bytes = 64 * 1024;
  std::size_t max_body_bytes = 16 * 1024 * 1024;
  // Connections served at once. When all are taken, a new one closes the connection that has waited
  // longest for a request (one that never made an admitted request first); only when every
  // connection is busy is the new one answered 503.
  std::size_t max_connections = 256;
  // A head must arrive whole within this: from the connection's start for its first request, from
  // the head's first byte for a later one.
  std::chrono::milliseconds head_timeout{5'000};
  // A kept-alive connection waits this long for its next request.
  std::chrono::milliseconds idle_timeout{30'000};
  // The body of an admitted request must arrive within this of its head.
  std::chrono::milliseconds body_timeout{30'000};
  // Each response, and each write of a stream, must be taken by the peer within this.
  std::chrono::milliseconds write_timeout{10'000};
};

// Runs on the connection thread. `stop` is requested when the server stops, so a handler (or its
// stream) waiting for something else can give up.
using HttpHandler = std::function<HttpResponse(const HttpRequest&, StopSignal& stop)>;

// Runs once a request's head has arrived, before any of its body is read. A response refuses the
// request: it goes out at once, the body is never read and the connection closes.
using HttpAdmission = std::function<std::optional<HttpResponse>(const HttpRequest& head)>;

// Parses a request line and headers (the head without its closing blank line). The failure text
// says what is wrong; such a request is answered 400.
Result<HttpRequest> parse_request_head(std::string_view head);

// "HTTP/1.1 200 OK\r\n" + the headers + "\r\n".
std::string format_response_head(int status, const HttpHeaders& headers);

struct HttpServerState;

class HttpServer {
 public:
  explicit HttpServer(HttpHandler handler, HttpLimits limits = {}, HttpAdmission admission = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds 127.0.0.1:port (any free port for 0). Connections wait in the backlog until start().
  Status listen(std::uint16_t port);
  std::uint16_t port() const;
  // Accepts connections on a thread of its own.
  void start();
  // Stops accepting, ends every connection and returns once no connection thread runs the
  // handler any more. Idempotent.
  void stop();

 private:
  std::shared_ptr<HttpServerState> state_;
  std::thread accept_thread_;
};

}  // namespace zivo
