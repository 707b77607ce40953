/*
 * Stores data URLs under a normalised path key, guarded by one mutex and kept to at most
 * kIconCacheLimit entries.
 */
#include "core/icons/icon_cache.h"

#include <algorithm>

#include "core/common/ascii.h"
#include "core/common/unicode_text.h"

namespace zivo {

// Trims Unicode white space and lowers ASCII letters, so " /A.png" and "/a.png" share one entry.
std::string icon_cache_key(std::string_view path) {
  return ascii_lowered(trim_white_space(path));
}

std::optional<std::string> IconCache::find(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

void IconCache::insert(const std::string& key, std::string data_url) {
  std::lock_guard lock(mutex_);
  // When the cache is full and the key is new, half the entries (at least one) are dropped in the
  // container's iteration order before the insert. Overwriting an existing key never evicts
  // anything.
  if (entries_.size() >= kIconCacheLimit && !entries_.contains(key)) {
    std::size_t evict = std::max<std::size_t>(entries_.size() / 2, 1);
    for (auto it = entries_.begin(); it != entries_.end() && evict > 0; --evict) it = entries_.erase(it);
  }
  entries_[key] = std::move(data_url);
}

std::size_t IconCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace zivo
