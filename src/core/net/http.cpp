/*
 * Formats the texts users see for HTTP failures, status codes and byte sizes; it makes no requests
 * itself. http_error_text picks a fixed phrase for each HttpErrorKind and appends either the
 * adapter's detail or a limit taken from the WebRequest. Those limits are the time-out, the
 * redirect count and the body size, and the body size is rendered through size_text.
 */
#include "core/net/http.h"

namespace zivo {
namespace {

constexpr std::string_view kBadAddress = "Invalid request address";
constexpr std::string_view kConnectFailed = "Could not connect: ";
constexpr std::string_view kTimedOut = "Request timed out after ";
constexpr std::string_view kTlsFailed = "TLS certificate could not be verified";
constexpr std::string_view kTooManyRedirects = "Too many redirects (more than ";
constexpr std::string_view kRedirectRefused = "Redirect from https to a plain http address refused";
constexpr std::string_view kTooLarge = "Response exceeds the ";
constexpr std::string_view kTruncated = "Response ended before its stated length";
constexpr std::string_view kAborted = "Request cancelled";
constexpr std::string_view kProtocol = "HTTP error: ";

// Tenths are truncated, not rounded: 10000 ms gives "10 s", 2500 ms gives "2.5 s" and 1999 ms
// gives "1.9 s".
std::string seconds_text(std::chrono::milliseconds ms) {
  const auto whole = ms.count() / 1000;
  const auto tenths = (ms.count() % 1000) / 100;
  return std::to_string(whole) + (tenths ? "." + std::to_string(tenths) : "") + " s";
}

}  // namespace

std::string http_error_text(HttpErrorKind kind, const WebRequest& request, std::string_view detail) {
  switch (kind) {
    case HttpErrorKind::kBadAddress:
      return std::string(kBadAddress);
    case HttpErrorKind::kConnect:
      // An empty detail is replaced by a generic phrase, so the text never ends in a bare colon.
      return std::string(kConnectFailed) + std::string(detail.empty() ? "no route to the server" : detail);
    case HttpErrorKind::kTimeout:
      return std::string(kTimedOut) + seconds_text(request.timeout);
    case HttpErrorKind::kTls:
      return std::string(kTlsFailed);
    case HttpErrorKind::kTooManyRedirects:
      // With the default limit this reads "Too many redirects (more than 5)".
      return std::string(kTooManyRedirects) + std::to_string(request.max_redirects) + ")";
    case HttpErrorKind::kRedirectRefused:
      return std::string(kRedirectRefused);
    case HttpErrorKind::kTooLarge:
      // The default 1 MiB limit reads "Response exceeds the 1 MB limit".
      return std::string(kTooLarge) + size_text(request.max_body_bytes) + " limit";
    case HttpErrorKind::kTruncated:
      return std::string(kTruncated);
    case HttpErrorKind::kAborted:
      // A detail, when given, replaces the default cancellation text instead of being appended to
      // it.
      return std::string(detail.empty() ? kAborted : detail);
    case HttpErrorKind::kProtocol:
      // kProtocol, and any value outside the enumerators, leave the switch and get the protocol
      // text below.
      break;
  }
  return std::string(kProtocol) + std::string(detail.empty() ? "unknown failure" : detail);
}

std::string http_status_text(int status) {
  struct Phrase {
    int status;
    std::string_view text;
  };
  static constexpr Phrase kPhrases[] = {
      {100, "Continue"}, {101, "Switching Protocols"}, {200, "OK"}, {201, "Created"}, {202, "Accepted"},
      {203, "Non-Authoritative Information"}, {204, "No Content"}, {205, "Reset Content"},
      {206, "Partial Content"}, {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"},
      {303, "See Other"}, {304, "Not Modified"}, {305, "Use Proxy"}, {307, "Temporary Redirect"},
      {308, "Permanent Redirect"}, {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"},
      {403, "Forbidden"}, {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"},
      {411, "Length Required"}, {412, "Precondition Failed"}, {413, "Payload Too Large"},
      {414, "URI Too Long"}, {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"}, {418, "I'm a teapot"}, {421, "Misdirected Request"},
      {422, "Unprocessable Entity"}, {423, "Locked"}, {424, "Failed Dependency"}, {425, "Too Early"},
      {426, "Upgrade Required"}, {428, "Precondition Required"}, {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"}, {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
      {503, "Service Unavailable"}, {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"},
      {506, "Variant Also Negotiates"}, {507, "Insufficient Storage"}, {508, "Loop Detected"},
      {510, "Not Extended"}, {511, "Network Authentication Required"},
  };
  // This is a linear search of the table; a code that is not listed, such as 299, comes back as
  // the number alone.
  for (const Phrase& p : kPhrases) {
    if (p.status == status) return std::to_string(status) + " " + std::string(p.text);
  }
  return std::to_string(status);
}

// Only 2xx counts as success, so a 3xx or 1xx status is not success.
bool is_success_status(int status) { return status >= 200 && status <= 299; }

std::string size_text(std::uint64_t bytes) {
  constexpr std::uint64_t kKb = 1024, kMb = 1024 * 1024;
  // Only exact multiples get a unit: 3072 gives "3 KB", 1536 gives "1536 bytes" and 0 gives "0
  // bytes".
  if (bytes >= kMb && bytes % kMb == 0) return std::to_string(bytes / kMb) + " MB";
  if (bytes >= kKb && bytes % kKb == 0) return std::to_string(bytes / kKb) + " KB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace zivo
