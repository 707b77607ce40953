/*
 * Decodes and encodes UTF-8 one code point at a time, and builds three text checks on that
 * decoder: trimming Unicode white space, replacing malformed bytes with U+FFFD under a byte cap,
 * and finding control characters. Each scanner moves forward by the length that decode_utf8_at
 * reports. A malformed byte therefore moves it by exactly one, so every loop ends.
 */
#include "core/common/unicode_text.h"

#include <algorithm>

namespace zivo {

// Requires pos < text.size(). Lead bytes 0x80 to 0xC1 give length 0: they are continuation bytes,
// or two-byte forms that could only be overlong. Lead bytes above 0xF4 could only encode values
// beyond U+10FFFF. Both cases are refused at once.
CodePoint decode_utf8_at(std::string_view text, std::size_t pos) {
  const auto b = static_cast<unsigned char>(text[pos]);
  if (b < 0x80) return {b, 1};
  std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
  if (length == 0 || length > 4 || b > 0xF4 || pos + length > text.size()) return {0xFFFD, 1};
  // 0x7F >> length keeps the payload bits of the lead byte: 5 for two bytes, 4 for three, 3 for
  // four. For example, 0xE2 with length 3 gives 0x02.
  char32_t value = b & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
    value = (value << 6) | (next & 0x3F);
  }
  // Two-byte forms need no overlong test here, because lead bytes below 0xC2 were already refused.
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {0xFFFD, 1};
  return {value, length};
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  // begin starts past the end to mean that nothing has been found yet. end follows the end of the
  // last code point that is not white space, so the result runs from the first such code point to
  // the last. Text that is all white space gives an empty view.
  std::size_t begin = text.size(), end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const CodePoint cp = decode_utf8_at(text, pos);
    if (!is_white_space(cp.value)) {
      if (begin == text.size()) begin = pos;
      end = pos + cp.length;
    }
    pos += cp.length;
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

std::string replace_invalid_utf8(std::string_view text, std::size_t max_bytes) {
  std::string out;
  out.reserve(std::min(text.size(), max_bytes));
  for (std::size_t pos = 0; pos < text.size();) {
    const CodePoint cp = decode_utf8_at(text, pos);
    // A malformed byte and an ASCII byte both report length 1, so the raw byte tells them apart. A
    // U+FFFD already in the input has length 3 and is kept as it is.
    const bool valid = cp.length > 1 || static_cast<unsigned char>(text[pos]) < 0x80;
    const std::string_view piece = valid ? text.substr(pos, cp.length) : std::string_view("\xEF\xBF\xBD");
    // Stops before a piece that would pass the cap, so the output never ends inside a character
    // and never exceeds max_bytes.
    if (out.size() + piece.size() > max_bytes) break;
    out += piece;
    pos += cp.length;
  }
  return out;
}

bool has_control_character(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const CodePoint cp = decode_utf8_at(text, pos);
    // Covers C0 (below 32), DEL (127) and C1 (128 to 159).
    if (cp.value < 32 || (cp.value >= 127 && cp.value <= 159)) return true;
    pos += cp.length;
  }
  return false;
}

}  // namespace zivo
