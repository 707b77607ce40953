/*
 * Decides which paths the icon lookup hands to the shell and in what form. Environment values come
 * through a lookup the caller supplies, and the other checks are plain tests on UTF-8 text or on
 * cache keys.
 */
#include "core/icons/icon_paths.h"

#include <array>

#include "core/common/ascii.h"
#include "core/common/unicode_text.h"

namespace zivo {
namespace {

constexpr std::array<std::string_view, 6> kIconLocationVariables = {"ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA",
                                                                    "APPDATA",      "SystemRoot",        "WINDIR"};
constexpr std::string_view kAppAliasFolder = "\\microsoft\\windowsapps\\";

}  // namespace

std::string expand_icon_location(std::string_view path, const EnvironmentLookup& environment) {
  std::string expanded(path);
  // The closing % in each reference keeps %ProgramFiles% from matching inside %ProgramFiles(x86)%.
  // Later names are searched in the text as already expanded, and an unset variable leaves its
  // reference as written.
  for (std::string_view name : kIconLocationVariables) {
    const std::string reference = "%" + ascii_lowered(name) + "%";
    const std::size_t at = ascii_lowered(expanded).find(reference);
    if (at == std::string::npos) continue;
    if (auto value = environment(name)) expanded.replace(at, reference.size(), *value);
  }
  return expanded;
}

bool fits_classic_path_limit(std::string_view path) {
  std::size_t units = 1;  // the NUL
  for (std::size_t pos = 0; pos < path.size();) {
    const CodePoint cp = decode_utf8_at(path, pos);
    // Code points from U+10000 up take a UTF-16 surrogate pair: 259 ASCII bytes count 260 units
    // and fit, while 260 bytes do not.
    units += cp.value >= 0x10000 ? 2 : 1;
    pos += cp.length;
  }
  return units <= kMaxClassicPathUnits;
}

bool is_app_alias_path(std::string_view path) { return ascii_lowered(path).find(kAppAliasFolder) != std::string::npos; }

bool skip_icon_lookup(std::string_view key, std::optional<std::uintmax_t> file_size, bool is_folder) {
  return is_app_alias_path(key) || (!is_folder && file_size == std::uintmax_t{0});
}

// Meant for cache keys, which are already lower-cased, so only the lower-case suffix is checked.
bool is_shortcut_key(std::string_view key) { return key.ends_with(".lnk"); }

}  // namespace zivo
