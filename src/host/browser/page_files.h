#pragma once
// Serving the page bundle to a browser: which file a URL path names, its content type, and the
// host script put in front of every page script.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"

namespace zivo {

// The tag that loads the host marker; it must run before any page script.
inline constexpr std::string_view kHostScriptTag = "<script src=\"./zivo-host.js\"></script>";
// What zivo-host.js says: the page talks over HTTP and finds staged media under "media/".
inline constexpr std::string_view kHostScript =
    "window.__ZIVO_HOST__ = {\"transport\": \"http\", \"mediaBase\": \"media/\"};";

// "%41" -> "A"; nothing when an escape is malformed. `plus_is_space` for query values.
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space = false);

// The value of `name` in a query string ("a=1&label=main"), decoded; nothing when absent, a
// failure when its escapes are malformed.
Result<std::optional<std::string>> query_value(std::string_view query, std::string_view name);

// The decoded segments of a path relative to the page folder ("assets/app.js"), or nothing when
// the path could name something outside it: empty, "." or ".." segments, and "/", "\", ":" or
// control bytes inside a segment (also when percent-encoded).
std::optional<std::vector<std::string>> page_path_segments(std::string_view relative_path);

// The regular file those segments name inside `canonical_root` (itself canonical), after
// resolving links; nothing when missing or when it resolves outside the root.
std::optional<std::filesystem::path> find_page_file(const std::filesystem::path& canonical_root,
                                                    const std::vector<std::string>& segments);

// By the lower-cased extension; "application/octet-stream" for anything unknown.
std::string_view page_content_type(std::string_view file_name);

// `html` with kHostScriptTag right after the opening <head> tag (or at the top of the document
// when there is none).
std::string inject_host_script(std::string_view html);

// The content security policy of a page served by the browser host: the host serves the page,
// the bridge and the media from one origin, so 'self' covers all of them.
std::string browser_page_policy();

Result<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace zivo
