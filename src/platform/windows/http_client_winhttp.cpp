// HttpClient on WinHTTP, synchronous: one session per request; WinHTTP follows redirects (never
// from https to http) and verifies certificates; the whole-request time-out and the size limit are
// kept here between reads.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/url/url.h"
#include "platform/windows/wide.h"
#include "ports/http_client.h"

namespace zivo {
namespace {

using Clock = std::chrono::steady_clock;

// Closes its handle when it leaves scope. In stream they are declared session, connection,
// request, so they close in reverse order.
struct InternetHandle {
  HINTERNET h = nullptr;
  ~InternetHandle() {
    if (h) WinHttpCloseHandle(h);
  }
};

struct Progress {
  int redirects = 0;
};

// Registered on the session for redirect events only. The context is the stack Progress given to
// WinHttpSendRequest.
void CALLBACK on_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
  if (status == WINHTTP_CALLBACK_STATUS_REDIRECT && context) ++reinterpret_cast<Progress*>(context)->redirects;
}

// WinHTTP's error codes have their messages in winhttp.dll, so that module is searched as well as
// the system.
std::string system_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_FROM_HMODULE |
                      FORMAT_MESSAGE_IGNORE_INSERTS;
  const DWORD size = FormatMessageW(flags, GetModuleHandleW(L"winhttp.dll"), code, 0,
                                    reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = size ? narrow(std::wstring_view(buffer, size)) : "WinHTTP error " + std::to_string(code);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) text.pop_back();
  return text;
}

// Only connection failures and the protocol fallback carry the system's text. The other kinds are
// built from the request alone.
HttpError winhttp_failure(DWORD code, const WebRequest& r, const Progress& progress) {
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT:
      return http_error(HttpErrorKind::kTimeout, r);
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return http_error(HttpErrorKind::kConnect, r, system_text(code));
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
      return http_error(HttpErrorKind::kTls, r);
    case ERROR_WINHTTP_REDIRECT_FAILED:
      // WinHTTP says the same for a refused scheme change and for a redirect too many.
      return http_error(progress.redirects >= r.max_redirects ? HttpErrorKind::kTooManyRedirects
                                                              : HttpErrorKind::kRedirectRefused, r);
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return http_error(HttpErrorKind::kBadAddress, r);
    case ERROR_WINHTTP_OPERATION_CANCELLED:
      return http_error(HttpErrorKind::kAborted, r);
    default:
      return http_error(HttpErrorKind::kProtocol, r, system_text(code));
  }
}

// Never returns 0, so a deadline that has just passed still yields a 1 ms time-out.
DWORD remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 1 : static_cast<DWORD>(left);
}

class WinHttpClient : public HttpClient {
 public:
  HttpResult<WebHead> stream(const WebRequest& request, HttpSink& sink) override {
    const std::optional<Url> url = parse_url(request.url);
    if (!url || (url->scheme != "http" && url->scheme != "https") || url->host.empty())
      return http_error(HttpErrorKind::kBadAddress, request);
    const bool secure = url->scheme == "https";
    const Clock::time_point deadline = Clock::now() + request.timeout;
    Progress progress;
    const auto failed = [&] { return winhttp_failure(GetLastError(), request, progress); };

    InternetHandle session{WinHttpOpen(widen(request.user_agent).c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                               WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0)};
    if (!session.h) return failed();
    // The connect time-out is capped at the whole time-out. Name resolution and connecting use it,
    // while sending and receiving use the whole time-out.
    const int connect_ms = static_cast<int>(std::min(request.connect_timeout, request.timeout).count());
    const int total_ms = static_cast<int>(request.timeout.count());
    WinHttpSetTimeouts(session.h, connect_ms, connect_ms, total_ms, total_ms);
    // Over https, a redirect to http is refused. Over http, any redirect is followed.
    DWORD policy = secure ? WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP : WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS;
    WinHttpSetOption(session.h, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    DWORD redirects = static_cast<DWORD>(request.max_redirects);
    WinHttpSetOption(session.h, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects, sizeof redirects);
    WinHttpSetStatusCallback(session.h, on_status, WINHTTP_CALLBACK_FLAG_REDIRECT, 0);

    std::string host = url->host;
    // Strips the brackets from an IPv6 literal, so "[::1]" becomes "::1".
    if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
    const INTERNET_PORT port = url->port ? *url->port : (secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
    InternetHandle connection{WinHttpConnect(session.h, widen(host).c_str(), port, 0)};
    if (!connection.h) return failed();
    const std::string target = url->path + (url->query ? "?" + *url->query : "");
    InternetHandle req{WinHttpOpenRequest(connection.h, L"GET", widen(target).c_str(), nullptr, WINHTTP_NO_REFERER,
                                  WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0)};
    if (!req.h) return failed();
    if (!WinHttpSendRequest(req.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                            reinterpret_cast<DWORD_PTR>(&progress)) ||
        !WinHttpReceiveResponse(req.h, nullptr))
      return failed();

    WebHead head;
    DWORD status = 0, size = sizeof status;
    if (!WinHttpQueryHeaders(req.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                             &status, &size, WINHTTP_NO_HEADER_INDEX))
      return failed();
    head.status = static_cast<int>(status);
    wchar_t length_text[32] = {};
    size = sizeof length_text;
    if (WinHttpQueryHeaders(req.h, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, length_text, &size,
                            WINHTTP_NO_HEADER_INDEX)) {
      wchar_t* end = nullptr;
      const unsigned long long length = wcstoull(length_text, &end, 10);
      // Kept only when the whole header parses. For example, "1234" gives 1234, while "12x" leaves
      // the length unknown.
      if (end != length_text && *end == L'\0') head.content_length = length;
    }
    // A declared length over the limit is refused before the sink sees anything.
    if (head.content_length && *head.content_length > request.max_body_bytes)
      return http_error(HttpErrorKind::kTooLarge, request);
    if (const Status begun = sink.begin(head); !begun) return HttpError{HttpErrorKind::kAborted, begun.error()};

    std::vector<char> buffer(64 * 1024);
    std::uint64_t received = 0;
    for (;;) {
      // The deadline and the cancel flag are checked before each read. The receive time-out is
      // then reset to the time left.
      if (Clock::now() >= deadline) return http_error(HttpErrorKind::kTimeout, request);
      if (request.cancel && request.cancel->load()) return http_error(HttpErrorKind::kAborted, request);
      DWORD left = remaining_ms(deadline);
      WinHttpSetOption(req.h, WINHTTP_OPTION_RECEIVE_TIMEOUT, &left, sizeof left);
      // Asking what has arrived first keeps a trickling reply from holding one read until the buffer
      // is full: each read returns what is there, so the deadline and the cancel flag are seen.
      DWORD available = 0;
      DWORD got = 0;
      const bool read = WinHttpQueryDataAvailable(req.h, &available) &&
                        (available == 0 || WinHttpReadData(req.h, buffer.data(),
                                                           std::min<DWORD>(available, static_cast<DWORD>(buffer.size())), &got));
      if (!read) {
        const DWORD code = GetLastError();
        // A connection that ends early shows up as a failed read.
        if (head.content_length && received < *head.content_length && code != ERROR_WINHTTP_TIMEOUT)
          return http_error(HttpErrorKind::kTruncated, request);
        return winhttp_failure(code, request, progress);
      }
      // When nothing is available the read is skipped and `got` stays 0, which marks the end of
      // the body.
      if (got == 0) break;
      received += got;
      // The limit is checked before the sink gets the chunk. For example, with a limit of 100, 96
      // received plus 8 gives 104 and the 8 bytes are never written.
      if (received > request.max_body_bytes) return http_error(HttpErrorKind::kTooLarge, request);
      if (const Status written = sink.write(std::string_view(buffer.data(), got)); !written)
        return HttpError{HttpErrorKind::kAborted, written.error()};
    }
    // The reply ended cleanly but before its declared length.
    if (head.content_length && received < *head.content_length) return http_error(HttpErrorKind::kTruncated, request);
    return head;
  }
};

}  // namespace

// Each call builds a new client that keeps no state between requests.
std::unique_ptr<HttpClient> make_system_http_client() { return std::make_unique<WinHttpClient>(); }

}  // namespace zivo
