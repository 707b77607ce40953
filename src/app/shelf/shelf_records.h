#pragma once
// Building a shelf record from a dropped path: the item's metadata and, for a small picture, the
// whole file as a data URL once its header shows a sane pixel count. Reads files; never writes.
#include <cstdint>
#include <optional>
#include <string>

#include "core/state/state.h"

namespace zivo {

// Nothing when the path is refused (blank, control characters) or its item cannot be read
// (missing, inaccessible, a symlink loop).
std::optional<ShelfFile> build_shelf_file(const std::string& path, std::uint64_t unix_ms);

// Width times height from the picture's header; nothing when the bytes are not a picture this
// checker knows.
std::optional<std::uint64_t> picture_pixels(std::string_view bytes);

}  // namespace zivo
