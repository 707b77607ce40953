#pragma once
// The one JSON reader for everything that arrives from outside (state.json, bridge messages).
// Stricter than nlohmann's own parser: a key given twice in any object, text after the value and
// invalid UTF-8 are all errors, and each error names its line and column.
#include <string_view>

#include "core/common/json.h"
#include "core/common/result.h"

namespace zivo {

// Deepest nesting of arrays and objects accepted; deeper input is refused instead of exhausting
// the stack.
inline constexpr int kMaxJsonDepth = 128;

// Parses exactly one JSON value surrounded by optional white space. Integers without a fraction
// or exponent stay integers (unsigned when not negative); anything else is a float, so a reader
// can tell 1 from 1.0.
Result<Json> parse_json_strict(std::string_view text);

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

}  // namespace zivo
