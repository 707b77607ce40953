/*
 * Matches a window's identity against desktop entries, and turns decoded image rows into the
 * encoder's icon form. next_word splits Exec lines into shell-like words; exec_program_name and
 * runs use those words to compare programs. id_names compares entry ids with the WM_CLASS halves,
 * ignoring ASCII case. best_desktop_entry ranks every entry that has an icon by these tests and
 * keeps the lowest rank. rgba_rows_to_icon checks the row layout against the byte count, packs the
 * pixels as ARGB and hands them to argb_to_bgra_icon for scaling.
 */
#include "core/icons/app_icons.h"

#include <algorithm>
#include <array>

#include "core/common/ascii.h"
#include "core/icons/png_icon.h"

namespace zivo {
namespace {

// Program names that start other programs and so cannot identify an application; runs refuses to
// match them by file name.
constexpr std::array<std::string_view, 20> kSharedLaunchers = {
    "sh",   "bash", "dash", "zsh",  "env",     "python", "python2", "python3", "perl",    "ruby",
    "node", "java", "mono", "wine", "flatpak", "snap",   "gjs",     "sudo",    "pkexec",  "xdg-open"};

// Splits off the first shell word of `text` at `pos`, quotes and backslashes resolved.
std::string next_word(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  std::string word;
  // Holds the opening quote while inside one. The other kind of quote is kept literally inside it,
  // and an unclosed quote runs to the end of the text. Example: "My App" --x gives My App and
  // leaves pos at the space before --x.
  char quote = 0;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (quote == 0 && (c == ' ' || c == '\t')) break;
    if (c == '"' || c == '\'') {
      if (quote == 0) {
        quote = c;
        continue;
      }
      if (quote == c) {
        quote = 0;
        continue;
      }
    }
    // A backslash outside single quotes takes the next byte literally. A backslash at the very end
    // is kept as itself.
    if (c == '\\' && quote != '\'' && pos + 1 < text.size()) {
      word += text[++pos];
      continue;
    }
    word += c;
  }
  return word;
}

std::string file_name_of(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool same_letters(std::string_view a, std::string_view b) {
  // An empty id never matches anything, not even an empty name.
  return !a.empty() && ascii_lowered(a) == ascii_lowered(b);
}

bool id_names(std::string_view id, std::string_view name) {
  if (name.empty()) return false;
  // Example: id org.gnome.Foo.desktop and name foo. The whole id org.gnome.Foo does not match, but
  // its last dotted part Foo does.
  if (id.ends_with(".desktop")) id.remove_suffix(8);
  if (same_letters(id, name)) return true;
  const std::size_t dot = id.find_last_of('.');
  return dot != std::string_view::npos && same_letters(id.substr(dot + 1), name);
}

bool runs(std::string_view exec_word, const AppIdentity& who) {
  if (exec_word.empty() || who.exe_path.empty()) return false;
  // An absolute Exec word must equal the executable path exactly. A relative or bare word is
  // compared by file name, and a launcher name such as python3 never matches.
  if (exec_word.front() == '/') return exec_word == who.exe_path;
  const std::string program = file_name_of(exec_word);
  return !is_shared_launcher(program) && program == file_name_of(who.exe_path);
}

}  // namespace

std::string exec_program_name(std::string_view exec) {
  std::size_t pos = 0;
  std::string word = next_word(exec, pos);
  // Example: env -u HOME LANG=C /opt/app/run %U skips -u and its value HOME, then LANG=C, and
  // returns run.
  if (file_name_of(word) == "env") {
    do {
      // env's options that take the next word as their value.
      if (word == "-u" || word == "-C" || word == "--unset" || word == "--chdir") next_word(exec, pos);
      word = next_word(exec, pos);
    } while (!word.empty() && (word.front() == '-' || word.find('=') != std::string::npos));
  }
  return file_name_of(word);
}

bool is_shared_launcher(std::string_view program_name) {
  return std::find(kSharedLaunchers.begin(), kSharedLaunchers.end(), program_name) != kSharedLaunchers.end();
}

std::optional<std::size_t> best_desktop_entry(const std::vector<DesktopEntryFacts>& entries, const AppIdentity& who) {
  std::optional<std::size_t> best;
  // Rank 4 means no match. A new rank replaces the best only if it is strictly lower, so among
  // equal ranks the earlier entry wins.
  int best_rank = 4;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const DesktopEntryFacts& e = entries[i];
    if (e.icon.empty()) continue;
    int rank = 4;
    if (!e.startup_wm_class.empty() && (e.startup_wm_class == who.wm_class || e.startup_wm_class == who.wm_instance)) {
      rank = 1;
    } else if (id_names(e.id, who.wm_class) || id_names(e.id, who.wm_instance)) {
      rank = 2;
    } else {
      // The Exec word itself, not only its file name: an absolute path must be this executable.
      std::size_t pos = 0;
      std::string first = next_word(e.exec, pos);
      // exec_program_name returns a bare file name, so after env the absolute-path test in runs
      // does not apply.
      if (file_name_of(first) == "env") first = exec_program_name(e.exec);
      if (runs(first, who) || runs(e.try_exec, who)) rank = 3;
    }
    if (rank < best_rank) {
      best_rank = rank;
      best = i;
    }
  }
  return best;
}

std::optional<BgraIcon> rgba_rows_to_icon(int width, int height, int row_stride, int channels,
                                          const std::uint8_t* bytes, std::size_t size) {
  if (width <= 0 || height <= 0 || width > static_cast<int>(kMaxArgbIconSide) ||
      height > static_cast<int>(kMaxArgbIconSide) || (channels != 3 && channels != 4) || bytes == nullptr) {
    return std::nullopt;
  }
  const std::size_t row_bytes = static_cast<std::size_t>(width) * channels;
  // Example: width 10 with 3 channels gives row_bytes 30. With stride 32 and height 5, the check
  // below needs 32 * 4 + 30 = 158 bytes. The side limit keeps these products small.
  if (row_stride < 0 || static_cast<std::size_t>(row_stride) < row_bytes) return std::nullopt;
  // The last row need not be padded to the stride.
  if (size < static_cast<std::size_t>(row_stride) * (height - 1) + row_bytes) return std::nullopt;
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = bytes + static_cast<std::size_t>(y) * row_stride;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = row + static_cast<std::size_t>(x) * channels;
      // Three-channel input is treated as fully opaque.
      const std::uint32_t alpha = channels == 4 ? p[3] : 0xFF;
      argb[static_cast<std::size_t>(y) * width + x] = (alpha << 24) | (std::uint32_t(p[0]) << 16) |
                                                      (std::uint32_t(p[1]) << 8) | p[2];
    }
  }
  // The ArgbImage only views argb, which stays alive until this call returns.
  return argb_to_bgra_icon(ArgbImage{width, height, argb});
}

}  // namespace zivo
