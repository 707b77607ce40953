// Album art from the web through libcurl.
#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "platform/linux/http_fetch.h"

namespace zivo {
namespace {

// Collects the body; too_large marks a refusal by append() rather than a failure inside curl.
struct Body {
  std::string bytes;
  std::size_t limit = 0;
  bool too_large = false;
};

std::size_t append(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::size_t n = size * count;
  // Checked before appending, so bytes never exceeds limit; e.g. limit 100 with 90 held and a
  // 20-byte chunk aborts.
  if (body->bytes.size() + n > body->limit) {
    body->too_large = true;
    return 0;  // aborts the transfer
  }
  body->bytes.append(data, n);
  return n;
}

std::optional<std::string> fetch(const std::string& url, std::size_t max_bytes, std::chrono::milliseconds timeout) {
  // The unique_ptr cleans up the handle on every return path.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return std::nullopt;
  Body body;
  body.limit = max_bytes;
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
  // Worker threads: no signals for time-outs.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
  // A status of 400 and above makes curl_easy_perform fail, so error pages are never returned as
  // bodies.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &append);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  if (curl_easy_perform(c) != CURLE_OK || body.too_large) return std::nullopt;
  return std::move(body.bytes);
}

}  // namespace

HttpBodyFetch make_curl_body_fetch() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // Global libcurl set-up runs once, before any fetch can be made; the plain function converts to
  // HttpBodyFetch.
  return &fetch;
}

}  // namespace zivo
