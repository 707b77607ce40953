#pragma once
// UTF-8 code points and Unicode white space, for texts a user may paste with a no-break or an
// ideographic space around them.
#include <cstddef>
#include <string>
#include <string_view>

namespace zivo {

struct CodePoint {
  char32_t value;
  std::size_t length;  // bytes; 1 for a byte that does not start valid UTF-8
};

// Decodes one UTF-8 sequence at `pos`; a malformed byte comes back alone as U+FFFD, which is
// neither white space nor a control character.
CodePoint decode_utf8_at(std::string_view text, std::size_t pos);

// Whether `text` holds a C0 or C1 control character or DEL.
bool has_control_character(std::string_view text);

// Appends `cp` to `out` in UTF-8.
void append_utf8(std::string& out, char32_t cp);

// Unicode White_Space.
bool is_white_space(char32_t cp);

// `text` without Unicode white space at either end.
std::string_view trim_white_space(std::string_view text);

// `text` with every byte that does not start valid UTF-8 replaced by U+FFFD, cut on a character
// boundary to at most `max_bytes`.
std::string replace_invalid_utf8(std::string_view text, std::size_t max_bytes);

}  // namespace zivo
