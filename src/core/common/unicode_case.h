#pragma once
// Upper-casing of single code points with Unicode's full mappings (one letter may become several,
// as "ß" becomes "SS"), for names shown with a capital first letter. The table covers the Latin,
// Greek, Cyrillic, Armenian, Georgian, Cherokee, Glagolitic, Coptic, Deseret and full-width
// letters; any other code point is its own upper case.
#include <string>
#include <string_view>

namespace zivo {

// UTF-8 of the upper case of `cp`.
std::string upper_case_utf8(char32_t cp);

// `text` with its first code point upper-cased and the rest as it is; malformed UTF-8 at the start
// is left alone.
std::string upper_first(std::string_view text);

}  // namespace zivo
