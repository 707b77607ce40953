#pragma once
// The media folder on disk behind the `zivo-media` scheme.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/mediaproto/media_protocol.h"

namespace zivo {

// Serves plain files directly inside one folder. Entries that are symlinks or not regular files
// cannot be opened, judged on what was opened rather than on the name. Each open() gets a handle of
// its own, so requests may run in parallel.
class FsMediaFolder : public MediaFolder {
 public:
  explicit FsMediaFolder(std::filesystem::path folder);

  std::unique_ptr<MediaFile> open(const std::string& file_name) override;

 private:
  std::filesystem::path folder_;
};

// Answers one request of the scheme from `media_folder`: resolves the address (bare names and
// percent-encoded stored paths of the folder) and reads the file. Blocking file I/O: hosts call it
// on a worker thread. `request_path` is the address path still percent-encoded, without query.
MediaResponse serve_media(const std::filesystem::path& media_folder, std::string_view request_path,
                          std::optional<std::string_view> range);

}  // namespace zivo
