#pragma once
// What every outgoing request of Zivo shares: the request shape the HttpClient port takes, the kinds
// of failure a client reports and their texts, status reason phrases and the per-request limits.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zivo {

// Every service answers within these or the request fails: a reply that never ends must not hold a
// worker thread, and a huge one must not fill memory.
inline constexpr std::chrono::milliseconds kHttpConnectTimeout{5000};
inline constexpr int kHttpMaxRedirects = 5;

struct WebRequest {
  std::string url;  // absolute http or https address
  std::string user_agent;
  std::chrono::milliseconds connect_timeout = kHttpConnectTimeout;
  std::chrono::milliseconds timeout{10000};  // the whole request, body included
  std::uint64_t max_body_bytes = 1024 * 1024;
  int max_redirects = kHttpMaxRedirects;
  // Set from another thread to abandon the request (exit); the client fails it as aborted.
  const std::atomic<bool>* cancel = nullptr;
};

struct WebHead {
  int status = 0;
  std::optional<std::uint64_t> content_length;  // only when the reply states it
};

struct WebResponse {
  WebHead head;
  std::string body;
};

enum class HttpErrorKind {
  kBadAddress,       // not an http or https address the client can use
  kConnect,          // name resolution or connection failed
  kTimeout,          // connect or whole-request time-out
  kTls,              // certificate did not verify, or the TLS handshake failed
  kTooManyRedirects,
  kRedirectRefused,  // a redirect from https to plain http
  kTooLarge,         // body (stated or received) over the request's limit
  kTruncated,        // the connection ended before the stated length
  kAborted,          // the sink refused the body, or the request was cancelled
  kProtocol,         // anything else the client reports
};

struct HttpError {
  HttpErrorKind kind = HttpErrorKind::kProtocol;
  std::string text;
};

// The text of a client failure. `detail` is the adapter's own words for connect and protocol
// failures; the other kinds read the request for their numbers.
std::string http_error_text(HttpErrorKind kind, const WebRequest& request, std::string_view detail = {});
inline HttpError http_error(HttpErrorKind kind, const WebRequest& request, std::string_view detail = {}) {
  return HttpError{kind, http_error_text(kind, request, detail)};
}

// "404 Not Found": the status number, a space and its standard reason phrase (the number alone for
// a code without one).
std::string http_status_text(int status);

bool is_success_status(int status);

// A size for a user: "5 MB", "64 KB" or "1000 bytes" (binary multiples).
std::string size_text(std::uint64_t bytes);

}  // namespace zivo
