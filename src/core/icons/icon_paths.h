#pragma once
// Which paths the Windows icon lookup may hand to the shell, and in what form: environment
// references in shortcut icon locations, the classic path length limit, and the app execution
// aliases that look like executables but hold no icon.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zivo {

// Icon extraction reads one icon of this size from a file.
inline constexpr int kExtractedIconPixels = 48;
// MAX_PATH: UTF-16 units including the terminating NUL.
inline constexpr std::size_t kMaxClassicPathUnits = 260;

using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Replaces, for each of the folders a shortcut usually names (%ProgramFiles%, %WINDIR% ...), its
// first reference in `path`, the name compared without case, by the variable's value when it is set.
std::string expand_icon_location(std::string_view path, const EnvironmentLookup& environment);

// Whether the UTF-8 `path` fits the classic limit once in UTF-16 with its NUL.
bool fits_classic_path_limit(std::string_view path);

// A path under the app execution aliases folder (any letter case): a zero-byte placeholder.
bool is_app_alias_path(std::string_view path);

// Whether the lookup gives up on `key` (an icon cache key) without asking the shell: an alias, or a
// file known to be empty. `file_size` is nothing when the metadata could not be read. A folder
// reports size 0 but has an icon like any other.
bool skip_icon_lookup(std::string_view key, std::optional<std::uintmax_t> file_size, bool is_folder);

bool is_shortcut_key(std::string_view key);

}  // namespace zivo
