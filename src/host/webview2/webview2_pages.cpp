/*
 * Serves the WebView2 host's two custom origins. A page-origin address is mapped to a file inside
 * the page bundle and answered with its content type, the page policy and no caching; any failing
 * step becomes a bodiless status answer. A media-origin address is cut down to its path for the
 * media code, whose answer is then converted. Header blocks and reason phrases put an answer into
 * the form the web resource response takes.
 */
#include "host/webview2/webview2_pages.h"

#include "core/shell/shell_config.h"
#include "host/browser/page_files.h"

namespace zivo {
namespace {

// The address without its query and fragment, when it lies under `origin` + "/".
std::optional<std::string_view> path_under(std::string_view uri, std::string_view origin) {
  if (!uri.starts_with(origin) || uri.size() == origin.size() || uri[origin.size()] != '/') return std::nullopt;
  std::string_view path = uri.substr(origin.size());
  // "/a.png?x#y" gives "/a.png"; with neither mark, npos keeps the whole path.
  return path.substr(0, path.find_first_of("?#"));
}

WebViewResponse status_only(int status) { return WebViewResponse{status, {}, {}}; }

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::string webview2_page_url(std::string_view window_url) {
  return std::string(kWebView2PageOrigin) + "/" + std::string(window_url);
}

std::string webview2_page_filter() { return std::string(kWebView2PageOrigin) + "/*"; }
std::string webview2_media_filter() { return std::string(kWebView2MediaOrigin) + "/*"; }

std::string webview2_page_policy() {
  // Only the media origin is admitted; the ipc and asset origins are left empty.
  return content_security_policy(PageOrigins{.ipc = "", .asset = "", .media = std::string(kWebView2MediaOrigin)});
}

WebViewResponse answer_webview2_page_request(const std::filesystem::path& canonical_root, std::string_view uri) {
  const auto path = path_under(uri, kWebView2PageOrigin);
  if (!path) return status_only(404);
  // Drops the leading '/' that path_under guarantees, so "/" alone serves index.html.
  std::string_view relative = path->substr(1);
  if (relative.empty()) relative = "index.html";
  const auto segments = page_path_segments(relative);
  // A path that page_path_segments rejects is a 400; a missing or unreadable file is a 404.
  if (!segments) return status_only(400);
  const auto file = find_page_file(canonical_root, *segments);
  if (!file) return status_only(404);
  auto bytes = read_whole_file(*file);
  if (!bytes) return status_only(404);
  return WebViewResponse{200,
                     {{"Content-Type", std::string(page_content_type(segments->back()))},
                      {"Content-Security-Policy", webview2_page_policy()},
                      {"Cache-Control", "no-store"}},
                     std::move(bytes.value())};
}

std::optional<std::string> webview2_media_path(std::string_view uri) {
  const auto path = path_under(uri, kWebView2MediaOrigin);
  if (!path) return std::nullopt;
  return std::string(*path);
}

WebViewResponse web_response_from(MediaResponse media) {
  return WebViewResponse{media.status, std::move(media.headers), std::move(media.body)};
}

std::string web_response_header_block(const WebViewResponse& response) {
  std::string block;
  for (const auto& [name, value] : response.headers) {
    // CRLF is written only between kept lines, so the block never ends with a break.
    if (name.empty() || has_line_break(name) || has_line_break(value)) continue;
    if (!block.empty()) block += "\r\n";
    block += name + ": " + value;
  }
  return block;
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Error";
  }
}

}  // namespace zivo
