#pragma once
// The process-wide cache of path icons: lower-cased, trimmed path -> data URL. Only successes go
// in. At the limit, half the entries go first, in the map's own order: no age bookkeeping is worth
// its cost for at most a hundred small strings.
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zivo {

inline constexpr std::size_t kIconCacheLimit = 96;

// The cache key of a path: trimmed of white space, ASCII letters lower-cased (Windows paths are
// case-insensitive). Empty for a blank path, which is never looked up.
std::string icon_cache_key(std::string_view path);

// Any thread; the lock is held only to copy in or out, never while an icon is extracted.
class IconCache {
 public:
  std::optional<std::string> find(const std::string& key) const;
  void insert(const std::string& key, std::string data_url);
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::string> entries_;
};

}  // namespace zivo
