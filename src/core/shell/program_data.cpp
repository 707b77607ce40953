/*
 * Picks Zivo's data folder and turns raw messages into bounded, escaped diagnostic log lines.
 * diag_entry_text builds on diag_line, which builds on diag_message_text, so every entry is
 * escaped and cut the same way, the full notice included.
 */
#include "core/shell/program_data.h"

#include <cstdio>

#include "core/common/unicode_text.h"

namespace zivo {

std::filesystem::path path_from_utf8(std::string_view text) {
  // Going through u8string makes the bytes read as UTF-8 rather than in the narrow system
  // encoding.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string path_to_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path program_data_folder(const std::optional<std::string>& local_app_data,
                                          const std::optional<std::string>& platform_data_home,
                                          const std::filesystem::path& temp_folder) {
  // An empty variable counts as unset and falls through to the next choice.
  const auto usable = [](const std::optional<std::string>& value) { return value && !value->empty(); };
  if (usable(local_app_data)) return path_from_utf8(*local_app_data) / kDataFolderName;
  if (usable(platform_data_home)) return path_from_utf8(*platform_data_home) / kDataFolderName;
  return temp_folder / kDataFolderName;
}

namespace {

constexpr std::string_view kCut = "\u2026(cut)";

bool needs_escape(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

std::string hex_escape(std::string_view prefix, unsigned value, int digits) {
  char text[8];
  // Writes zero-padded upper-case hex. The largest value written, 0x2029, needs four digits, so
  // the text fits the 8-byte buffer.
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return std::string(prefix) + text;
}

}  // namespace

std::string diag_message_text(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  std::size_t pos = 0;
  while (pos < message.size()) {
    const CodePoint cp = decode_utf8_at(message, pos);
    // The limit applies to input bytes. A character that would cross byte 2048 is left out whole
    // and the cut marker takes its place, so escapes can make the output longer than the limit.
    if (pos + cp.length > kDiagMessageMaxBytes) {
      out += kCut;
      break;
    }
    const auto byte = static_cast<unsigned char>(message[pos]);
    // A genuine U+FFFD takes three bytes and is copied as it is; the length-one case is the
    // decoder's mark for a bad byte.
    if (cp.value == 0xFFFD && cp.length == 1) {
      out += hex_escape("\\x", byte, 2);  // a byte that does not start valid UTF-8
    } else if (cp.value == '\n') {
      out += "\\n";
    } else if (cp.value == '\r') {
      out += "\\r";
    } else if (cp.value == '\t') {
      out += "\\t";
    } else if (needs_escape(cp.value)) {
      out += cp.value < 0x80 ? hex_escape("\\x", static_cast<unsigned>(cp.value), 2)
                             : hex_escape("\\u", static_cast<unsigned>(cp.value), 4);
    } else {
      out.append(message.substr(pos, cp.length));
    }
    pos += cp.length;
  }
  return out;
}

std::string diag_line(std::int64_t unix_seconds, std::string_view message) {
  return "[" + std::to_string(unix_seconds < 0 ? 0 : unix_seconds) + "] " + diag_message_text(message) + "\n";
}

std::string diag_entry_text(std::uint64_t log_bytes, std::int64_t unix_seconds, std::string_view message) {
  if (log_bytes >= kDiagLogMaxBytes) return {};
  std::string text = diag_line(unix_seconds, message);
  // A log at 1,048,500 bytes plus a 100-byte line reaches 1,048,600, past 1,048,576, so the notice
  // follows. The next call sees a full log and returns nothing.
  if (log_bytes + text.size() >= kDiagLogMaxBytes) text += diag_line(unix_seconds, kDiagLogFullNotice);
  return text;
}

}  // namespace zivo
