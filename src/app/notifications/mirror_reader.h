#pragma once
// Reads the notification database through a private copy: the database and its write-ahead log and
// index are copied into the mirror folder (only when one of them changed since the last copy), and
// the copy is opened read-only for one of the two fixed queries. The source is never opened.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/notifications/mirror_rules.h"
#include "ports/notification_sources.h"

namespace zivo {

// The database as the notification watcher sees it.
class NotificationDatabase {
 public:
  virtual ~NotificationDatabase() = default;
  // The source's files as they are now; none when the database does not exist.
  virtual std::optional<SourceSignature> probe() = 0;
  // One query on a fresh copy; rows carry `now_secs` as their timestamp.
  virtual MirrorRead read(const MirrorQuery& query, std::uint64_t now_secs) = 0;
};

// The file calls the reader makes; tests wrap them to fail or to change the source mid-copy.
struct MirrorFiles {
  std::function<std::optional<FileStamp>(const std::filesystem::path&)> stamp = stamp_file;
  std::function<Status(const std::filesystem::path&, const std::filesystem::path&)> copy = copy_file_shared;
};

class MirrorReader final : public NotificationDatabase {
 public:
  MirrorReader(std::filesystem::path source, std::filesystem::path mirror_folder, MirrorFiles files = {});

  std::optional<SourceSignature> probe() override;
  MirrorRead read(const MirrorQuery& query, std::uint64_t now_secs) override;

  const std::filesystem::path& source() const { return source_; }
  std::filesystem::path mirror_database() const;

 private:
  // The three files copied so that they belong together; false when that could not be done.
  bool refresh_copy(const SourceSignature& before);

  std::filesystem::path source_;
  std::filesystem::path mirror_folder_;
  MirrorFiles files_;
  std::optional<SourceSignature> copied_;  // what the mirror files hold now
};

}  // namespace zivo
