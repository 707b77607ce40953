/*
 * Accepts a name only if it is the prefix followed by at least one character, is 64 bytes or fewer
 * in all, and uses only lower-case ASCII letters, digits and hyphens after the prefix.
 */
#include "core/events/event_names.h"

namespace zivo::events {

bool is_valid_event_name(std::string_view name) {
  if (!name.starts_with(kPrefix) || name.size() == kPrefix.size() || name.size() > 64) return false;
  for (char c : name.substr(kPrefix.size())) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace zivo::events
