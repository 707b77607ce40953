#pragma once
// The file shelf: what a dropped path becomes (`ShelfFile`), which files get a thumbnail, the
// newest-first list of 16 distinct paths, and the clipboard forms of a file list (the Windows
// drop-files block, the X11 uri-list and GNOME's copied-files text).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"
#include "core/state/state.h"

namespace zivo {

inline constexpr std::size_t kShelfCap = 16;
// Thumbnails are the whole file inside state.json, so only small images get one.
inline constexpr std::uint64_t kThumbnailMinBytes = 1;
inline constexpr std::uint64_t kThumbnailMaxBytes = 300000;
// A small file can still claim a huge picture (a decompression bomb) that the web view would
// allocate in full; above this many pixels there is no thumbnail.
inline constexpr std::uint64_t kThumbnailMaxPixels = 25'000'000;
// DROPFILES: pFiles (4), pt (8), fNC (4), fWide (4).
inline constexpr std::size_t kDropFilesHeaderBytes = 20;

inline constexpr std::string_view kNoExistingFiles = "No existing files to copy";
inline constexpr std::string_view kFilePathDoesNotExist = "File path does not exist";

// The thumbnail's media type, when a file of this extension and size gets one.
std::optional<std::string_view> thumbnail_media_type(std::string_view ext, std::uint64_t size, bool is_dir);
// "data:" type ";base64," and the bytes in standard Base64.
std::string data_url(std::string_view media_type, std::string_view bytes);
// Width and height from a WebP file's header (VP8, VP8L or VP8X); nothing when it is not one.
std::optional<std::pair<std::uint32_t, std::uint32_t>> webp_dimensions(std::string_view bytes);

// Paths the shelf takes: not blank and without control characters (U+0000-U+001F, U+007F-U+009F).
// The same rule guards reveal and open.
bool is_acceptable_shelf_path(std::string_view path);

// "sf-" and the time in milliseconds.
std::string shelf_id(std::uint64_t unix_ms);

// Each record in order goes to the front unless its path is already listed; then the list is cut
// to the 16 newest.
std::vector<ShelfFile> merge_shelf(std::vector<ShelfFile> shelf, std::vector<ShelfFile> added);
// The paths of `candidates` that `shelf` (and earlier candidates) do not hold yet, in order.
std::vector<std::string> new_shelf_paths(const std::vector<ShelfFile>& shelf, const std::vector<std::string>& candidates);

Json shelf_to_json(const std::vector<ShelfFile>& shelf);

// "file://" and the absolute path, percent-encoded except unreserved characters and "/".
std::string file_uri(std::string_view path);
// One file URI per line, each line ended by CR LF (text/uri-list).
std::string file_uri_list(const std::vector<std::string>& paths);
// "copy", then one file URI per line (x-special/gnome-copied-files).
std::string gnome_copied_files(const std::vector<std::string>& paths);
// The CF_HDROP block: a DROPFILES header (list at offset 20, point 0,0, not non-client, wide) and
// each path in UTF-16 with a NUL, then one more NUL.
std::string drop_files_block(const std::vector<std::string>& paths);

}  // namespace zivo
