/*
 * Builds and reads the XDG autostart desktop file that launches Zivo at login. autostart_folder
 * picks the folder. clean_executable_path strips the path a caller passes, and
 * autostart_entry_text quotes it with quote_exec_argument into the Exec line of a fixed file text.
 * autostart_entry_enabled reads an existing file back to tell whether it still starts the program.
 */
#include "core/resource/autostart_entry.h"

#include "core/common/unicode_text.h"

namespace zivo {

std::optional<std::string> autostart_folder(const std::optional<std::string>& xdg_config_home,
                                            const std::optional<std::string>& home) {
  // XDG base directories: a relative XDG_CONFIG_HOME is invalid and must be ignored.
  if (xdg_config_home && !xdg_config_home->empty() && xdg_config_home->front() == '/') {
    return *xdg_config_home + "/autostart";
  }
  // An empty XDG_CONFIG_HOME falls through to this line like a relative one does; if HOME is also
  // empty, the result is nullopt.
  if (home && !home->empty()) return *home + "/.config/autostart";
  return std::nullopt;
}

std::string clean_executable_path(std::string_view path) {
  // Repeats until a pass changes nothing, so layers of white space and quotes come off in any
  // order. For '" a "' the first pass unquotes to ' a ', the second trims it to 'a', and the third
  // sees no change and returns it.
  for (;;) {
    const std::string_view trimmed = trim_white_space(path);
    std::string_view unquoted = trimmed;
    while (!unquoted.empty() && unquoted.front() == '"') unquoted.remove_prefix(1);
    while (!unquoted.empty() && unquoted.back() == '"') unquoted.remove_suffix(1);
    if (unquoted.size() == path.size()) return std::string(path);
    path = unquoted;
  }
}

Result<std::string> quote_exec_argument(std::string_view path) {
  std::string quoted = "\"";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // DEL is refused as well. Bytes from 0x80 up pass unchanged, so UTF-8 paths keep their
    // characters.
    if (byte < 0x20 || byte == 0x7F) return fail("the path holds a control character");
    switch (c) {
      case '"':
      case '`':
      case '$':
        quoted += "\\";
        quoted += c;
        break;
      case '\\':
        // Quoting gives \\, and the string escape doubles each of those again.
        quoted += "\\\\\\\\";
        break;
      case '%':
        quoted += "%%";
        break;
      default:
        quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

Result<std::string> autostart_entry_text(std::string_view executable) {
  auto exec = quote_exec_argument(executable);
  // The quoting failure becomes the result, so no entry text is built for such a path.
  if (!exec) return exec;
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Zivo\n"
         "Comment=Dynamic notch\n"
         "Exec=" +
         exec.value() +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool autostart_entry_enabled(std::string_view file_text) {
  bool has_exec = false;
  bool hidden = false;
  while (!file_text.empty()) {
    const auto end = file_text.find('\n');
    std::string_view line = file_text.substr(0, end);
    // A last line without a newline is taken whole, which ends the loop.
    file_text.remove_prefix(end == std::string_view::npos ? file_text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = trim_white_space(line.substr(0, equals));
    const std::string_view value = trim_white_space(line.substr(equals + 1));
    // Keys match in any group, and a later Exec or Hidden line overrides an earlier one. Hidden is
    // compared case-sensitively, so Hidden=True leaves the entry enabled.
    if (key == "Exec") has_exec = !value.empty();
    if (key == "Hidden") hidden = value == "true";
  }
  return has_exec && !hidden;
}

}  // namespace zivo
