#include "core/url/external_url.h"

#include <cstddef>
#include <optional>

#include "core/url/url.h"

namespace zivo {
namespace {

constexpr std::string_view kInvalidUrlCharacters = "Invalid URL characters";
constexpr std::string_view kMalformedUrl = "Malformed URL";
constexpr std::string_view kOnlyHttpUrls = "Only http/https URLs are supported";
constexpr std::string_view kInvalidLaunchTarget = "Invalid launch target";
constexpr std::string_view kFailedToLaunch = "Failed to launch '";

struct CodePoint {
  char32_t value;
  std::size_t length;  // bytes; 1 for a byte that does not start valid UTF-8
};

// Decodes one UTF-8 sequence at `pos`; a malformed byte comes back alone as U+FFFD, which is
// neither white space nor a control character.
CodePoint decode_at(std::string_view text, std::size_t pos) {
  const auto b = static_cast<unsigned char>(text[pos]);
  if (b < 0x80) return {b, 1};
  std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
  if (length == 0 || length > 4 || b > 0xF4 || pos + length > text.size()) return {0xFFFD, 1};
  char32_t value = b & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
    value = (value << 6) | (next & 0x3F);
  }
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {0xFFFD, 1};
  return {value, length};
}

// Unicode White_Space, so that a pasted address keeps working with a no-break space or an
// ideographic space around it.
bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

bool is_control(char32_t cp) { return cp < 32 || (cp >= 127 && cp <= 159); }

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = text.size(), end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const CodePoint cp = decode_at(text, pos);
    if (!is_white_space(cp.value)) {
      if (begin == text.size()) begin = pos;
      end = pos + cp.length;
    }
    pos += cp.length;
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

bool has_control_character(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const CodePoint cp = decode_at(text, pos);
    if (is_control(cp.value)) return true;
    pos += cp.length;
  }
  return false;
}

}  // namespace

Result<std::string> external_url_target(std::string_view url) {
  const std::string_view trimmed = trim_white_space(url);
  if (trimmed.empty() || has_control_character(trimmed))
    return fail(std::string(kInvalidUrlCharacters));
  const std::optional<Url> parsed = parse_url(trimmed);
  if (!parsed) return fail(std::string(kMalformedUrl));
  if (parsed->scheme != "http" && parsed->scheme != "https")
    return fail(std::string(kOnlyHttpUrls));
  return parsed->href();
}

Status check_launch_target(std::string_view target) {
  if (target.empty() || has_control_character(target))
    return fail(std::string(kInvalidLaunchTarget));
  return ok_status();
}

std::string launch_failure_text(std::string_view target, long long code) {
  return launch_failure_text(target, "Win32 code " + std::to_string(code));
}

std::string launch_failure_text(std::string_view target, std::string_view reason) {
  std::string text(kFailedToLaunch);
  text += target;
  text += "' (";
  text += reason;
  text += ')';
  return text;
}

}  // namespace zivo
