#pragma once
// The short name of a media session's application, from its id (the AUMID on Windows, the player's
// bus name on Linux): known players by name, anything else from the id's last meaningful piece.
#include <string>
#include <string_view>

namespace zivo {

// First row whose text the lower-cased id contains, else the last piece of the id split at "\",
// "!" and "." that is neither empty nor "exe" nor "app", first letter upper-cased; else "Media".
std::string media_source_label(std::string_view source_app);

// Ids compared as Windows compares them: ignoring ASCII case.
bool same_media_source(std::string_view a, std::string_view b);

}  // namespace zivo
