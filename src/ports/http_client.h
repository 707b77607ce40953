#pragma once
// Outgoing HTTP GET requests. TLS certificates are always verified; a redirect from https never
// goes to plain http; the body is refused past the request's size limit; connect and whole-request
// time-outs always apply. Each call is independent and may run on any thread.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/common/result.h"
#include "core/net/http.h"

namespace zivo {

// A value, or the kind and text of a client failure.
template <class T>
class HttpResult {
 public:
  HttpResult(T value) : value_(std::move(value)) {}
  HttpResult(HttpError error) : error_(std::move(error)) {}
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  const HttpError& error() const { return error_; }

 private:
  std::optional<T> value_;
  HttpError error_;
};

// Receives the final reply (after redirects): its head once, then the body in chunks. A failure from
// either call stops the transfer; the request then fails as aborted with that text.
class HttpSink {
 public:
  virtual ~HttpSink() = default;
  virtual Status begin(const WebHead& head) = 0;
  virtual Status write(std::string_view chunk) = 0;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Streams the reply into `sink`; the head of the final reply on success.
  virtual HttpResult<WebHead> stream(const WebRequest& request, HttpSink& sink) = 0;

  // The whole body in memory (still bounded by the request's limit).
  HttpResult<WebResponse> get(const WebRequest& request) {
    struct Collect : HttpSink {
      Status begin(const WebHead& h) override {
        head = h;
        return ok_status();
      }
      Status write(std::string_view chunk) override {
        body.append(chunk);
        return ok_status();
      }
      WebHead head;
      std::string body;
    } collect;
    auto done = stream(request, collect);
    if (!done) return done.error();
    return WebResponse{done.value(), std::move(collect.body)};
  }
};

std::unique_ptr<HttpClient> make_system_http_client();

}  // namespace zivo
