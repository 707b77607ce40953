#pragma once
// What the WebView2 host serves, kept free of the WebView2 SDK so that it builds (and is tested)
// with any Windows compiler: the page and media addresses, the answers to their requests and the
// header block a web resource response carries.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/mediaproto/media_protocol.h"

namespace zivo {

// WebView2 reaches a custom scheme through "<scheme>.localhost" addresses it lets the host answer.
inline constexpr std::string_view kWebView2PageOrigin = "https://zivo.localhost";
inline constexpr std::string_view kWebView2MediaOrigin = "https://zivo-media.localhost";

// "index.html?window=taskbar" -> "https://zivo.localhost/index.html?window=taskbar".
std::string webview2_page_url(std::string_view window_url);

// The wildcard filters that route both origins to the host.
std::string webview2_page_filter();
std::string webview2_media_filter();

// The content security policy of every page, with the media origin admitted.
std::string webview2_page_policy();

// One response as the host hands it to the web view.
struct WebViewResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// A request for the page origin; only files inside `canonical_root` (itself canonical) are served,
// each with its content type and the page policy.
WebViewResponse answer_webview2_page_request(const std::filesystem::path& canonical_root, std::string_view uri);

// The media reference of a media-origin address ("https://zivo-media.localhost/a.png?x" ->
// "/a.png"), or nothing for an address of another origin.
std::optional<std::string> webview2_media_path(std::string_view uri);

WebViewResponse web_response_from(MediaResponse media);

// "Name: value" lines joined by CRLF, as CreateWebResourceResponse takes them; a header whose name
// or value holds a line break is dropped rather than allowed to forge another header.
std::string web_response_header_block(const WebViewResponse& response);
// "OK", "Partial Content", "Not Found" ...; "Error" for anything unlisted.
std::string_view reason_phrase(int status);

}  // namespace zivo
