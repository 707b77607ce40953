#pragma once
// The one web fetch the Linux media adapter needs (album art behind an http(s) address), behind a
// function type so an HTTP client port can take its place.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace zivo {

// The body of a successful answer to GET `url` when it is at most `max_bytes`, within `timeout`;
// nothing for any failure (other schemes, errors, status 400 and above, a larger body).
using HttpBodyFetch =
    std::function<std::optional<std::string>(const std::string& url, std::size_t max_bytes, std::chrono::milliseconds timeout)>;

// libcurl: http and https only, also across redirects.
HttpBodyFetch make_curl_body_fetch();

}  // namespace zivo
