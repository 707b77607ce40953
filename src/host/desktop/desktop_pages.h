#pragma once
// What the desktop host serves and injects, kept free of GTK so it reads (and tests) on its own:
// the page scheme's addresses and answers, the script that marks the host, the page policy and the
// script that hands queued messages to a page.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/mediaproto/media_protocol.h"

namespace zivo {

// The page bundle lives at "zivo://app/"; staged media at "zivo-media://localhost/NAME".
inline constexpr std::string_view kPageScheme = "zivo";
inline constexpr std::string_view kPageOrigin = "zivo://app";
inline constexpr std::string_view kMediaOrigin = "zivo-media://localhost";
// The page finds the bridge as window.webkit.messageHandlers.zivo.
inline constexpr std::string_view kBridgeHandlerName = "zivo";

// "index.html?window=taskbar" -> "zivo://app/index.html?window=taskbar".
std::string desktop_page_url(std::string_view window_url);

// Runs before any page script: names the transport and where staged media are found.
std::string desktop_host_script();

// Start-up trace (ZIVO_STARTUP_PHASES set): the page posts the wall-clock millisecond of its first
// painted frame to this handler; the script watches for the first thing the page draws into #app,
// then waits one frame for it to be painted.
inline constexpr std::string_view kFirstFrameHandlerName = "zivoFirstFrame";
std::string first_frame_script();

// The content security policy of every page, with the media scheme's origin admitted.
std::string desktop_page_policy();

// One script handing `messages` (bridge messages as JSON text) to the page in order; a page whose
// client is not loaded yet drops them rather than failing.
std::string delivery_script(const std::vector<std::string>& messages);

struct PageAnswer {
  int status = 200;
  std::string content_type;  // empty on errors
  std::string body;
};

// The answer to one request of the page scheme: `uri` is the whole address; only addresses under
// kPageOrigin name files, and only files inside `canonical_root` (itself canonical) are served.
PageAnswer answer_page_request(const std::filesystem::path& canonical_root, std::string_view uri);

// The media reference of a zivo-media address ("zivo-media://localhost/a.png?x" -> "/a.png"), or
// nothing for an address of another origin. The query and fragment never reach the media handler.
std::optional<std::string> media_request_path(std::string_view uri);

}  // namespace zivo
