#pragma once
// Opening one file of a folder for reading without trusting its name: links are not followed and
// the checks are made on what was opened, so an entry swapped for a link between a check and the
// open cannot lead outside the folder.
#include <filesystem>
#include <memory>
#include <string_view>

#include "core/mediaproto/media_protocol.h"

namespace zivo {

// `name` is one plain name directly inside `folder`. Null when it cannot be opened, when the entry
// is a symlink (or another reparse point), or when what was opened is not a regular file (a FIFO
// or a device would hold the reader). Size and reads come from the opened handle.
std::unique_ptr<MediaFile> open_regular_file_in(const std::filesystem::path& folder, std::string_view name);

}  // namespace zivo
