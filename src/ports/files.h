#pragma once
// File operations whose guarantees differ per OS.
#include <filesystem>
#include <string_view>

#include "core/common/result.h"

namespace zivo {

// Replaces the file at `path` with `bytes` through a temporary file in the same folder, flushed to
// disk before it is renamed over the target, so that a crash leaves either the old or the new
// content, never a truncated file. Failure text names the file operation that failed.
Status write_file_replacing(const std::filesystem::path& path, std::string_view bytes);

// The temporary file's name is the target's name, this, the process id, "-" and a counter. A
// writer killed mid-write leaves it behind.
inline constexpr std::string_view kReplacingTempInfix = ".tmp-";

}  // namespace zivo
