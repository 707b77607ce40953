// HttpClient on libcurl: one easy handle per request, redirects and limits enforced by curl's own
// options, the body handed to the sink as it arrives.
#include <curl/curl.h>

#include <mutex>

#include "core/url/url.h"
#include "ports/http_client.h"

namespace zivo {
namespace {

// State the curl callbacks share for one request: whether the head reached the sink, bytes counted
// so far, and the error to report when a callback stopped the transfer.
struct Transfer {
  const WebRequest& request;
  HttpSink& sink;
  CURL* curl;
  bool began = false;
  WebHead head;
  std::uint64_t received = 0;
  std::optional<HttpError> refused;  // why the transfer was stopped from our side
};

// Reads status and Content-Length from curl on the first body chunk, or after a body-less
// transfer, and hands the head to the sink at most once; e.g. a declared length of 5000000 with
// max_body_bytes 1000000 fails as kTooLarge before the sink sees anything.
Status begin_once(Transfer& t) {
  if (t.began) return ok_status();
  t.began = true;
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  curl_off_t length = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  t.head.status = static_cast<int>(status);
  if (length >= 0) t.head.content_length = static_cast<std::uint64_t>(length);
  if (t.head.content_length && *t.head.content_length > t.request.max_body_bytes) {
    t.refused = http_error(HttpErrorKind::kTooLarge, t.request);
    return fail(t.refused->text);
  }
  const Status begun = t.sink.begin(t.head);
  // Recorded as kAborted with the sink's own text, so stream() reports that instead of curl's
  // write error.
  if (!begun) t.refused = HttpError{HttpErrorKind::kAborted, begun.error()};
  return begun;
}

// Returning 0 instead of `bytes` makes curl abort the transfer; `refused` then tells why.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (!begin_once(t)) return 0;
  t.received += bytes;
  // Counts what actually arrives, so a body with no Content-Length, or longer than declared, is
  // still capped.
  if (t.received > t.request.max_body_bytes) {
    t.refused = http_error(HttpErrorKind::kTooLarge, t.request);
    return 0;
  }
  const Status written = t.sink.write(std::string_view(data, bytes));
  if (!written) {
    t.refused = HttpError{HttpErrorKind::kAborted, written.error()};
    return 0;
  }
  return bytes;
}

// A nonzero return aborts the transfer; it is given only when the request's cancel flag is set.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  if (t.request.cancel && t.request.cancel->load()) {
    t.refused = http_error(HttpErrorKind::kAborted, t.request);
    return 1;
  }
  return 0;
}

HttpError curl_failure(CURLcode code, const Transfer& t) {
  const WebRequest& r = t.request;
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return http_error(HttpErrorKind::kTimeout, r);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return http_error(HttpErrorKind::kConnect, r, curl_easy_strerror(code));
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return http_error(HttpErrorKind::kTls, r);
    case CURLE_TOO_MANY_REDIRECTS:
      return http_error(HttpErrorKind::kTooManyRedirects, r);
    case CURLE_FILESIZE_EXCEEDED:
      return http_error(HttpErrorKind::kTooLarge, r);
    case CURLE_PARTIAL_FILE:
      return http_error(HttpErrorKind::kTruncated, r);
    // After at least one redirect, an unsupported protocol means a redirect to a refused scheme,
    // such as http after https; with none, the address itself was unusable.
    case CURLE_UNSUPPORTED_PROTOCOL: {
      long redirects = 0;
      curl_easy_getinfo(t.curl, CURLINFO_REDIRECT_COUNT, &redirects);
      return http_error(redirects > 0 ? HttpErrorKind::kRedirectRefused : HttpErrorKind::kBadAddress, r);
    }
    case CURLE_URL_MALFORMAT:
      return http_error(HttpErrorKind::kBadAddress, r);
    default:
      return http_error(HttpErrorKind::kProtocol, r, curl_easy_strerror(code));
  }
}

class CurlHttpClient : public HttpClient {
 public:
  CurlHttpClient() {
    static std::once_flag once;
    // Global libcurl set-up runs once however many clients are made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }

  HttpResult<WebHead> stream(const WebRequest& request, HttpSink& sink) override {
    const std::optional<Url> url = parse_url(request.url);
    // Only http and https are tried; an address that does not parse is kBadAddress before any curl
    // handle exists.
    if (!url || (url->scheme != "http" && url->scheme != "https")) return http_error(HttpErrorKind::kBadAddress, request);
    CURL* curl = curl_easy_init();
    if (!curl) return http_error(HttpErrorKind::kProtocol, request, "could not start a transfer");
    // Stays on this frame through curl_easy_perform, the only time the callbacks use it.
    Transfer t{request, sink, curl, false, {}, 0, std::nullopt};

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, request.user_agent.c_str());
    // Time-outs without signals, which are process-wide.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Once on https, a redirect may not drop to plain http.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, url->scheme == "https" ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(request.max_redirects));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    // curl itself refuses a declared size above the limit; on_body catches an undeclared one.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body_bytes));
    // Larger reads than the default 16 KB: fewer calls per megabyte of a download.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // Progress callbacks are off by default; enabling them is what lets on_progress see the cancel
    // flag.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(curl);
    std::optional<HttpError> failure;
    if (code == CURLE_OK) {
      // An empty body never reached the write callback.
      if (!begin_once(t)) failure = t.refused;
    } else {
      // A refusal from our own callbacks is more specific than curl's code, which would only
      // report a failed write or callback.
      failure = t.refused ? *t.refused : curl_failure(code, t);
    }
    curl_easy_cleanup(curl);
    if (failure) return *failure;
    return t.head;
  }
};

}  // namespace

std::unique_ptr<HttpClient> make_system_http_client() { return std::make_unique<CurlHttpClient>(); }

}  // namespace zivo
