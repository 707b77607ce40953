#include "app/media_folder.h"

#include <system_error>
#include <utility>

#include "core/shell/program_data.h"
#include "ports/folder_file.h"

namespace zivo {
namespace {

namespace fs = std::filesystem;

}  // namespace

FsMediaFolder::FsMediaFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::unique_ptr<MediaFile> FsMediaFolder::open(const std::string& file_name) {
  std::error_code error;
  // A folder that cannot be created simply has nothing to open: the request answers 404.
  fs::create_directories(folder_, error);

  // One plain name only: a drive ("D:x.png" on Windows) or a separator would leave the folder.
  if (file_name.empty() || file_name.find('\0') != std::string::npos) return nullptr;
  const fs::path name = path_from_utf8(file_name);
  if (name.has_root_path() || name.has_parent_path() || name.filename() != name) return nullptr;

  // Checked on the opened file, not on the name: a name swapped for a symlink after a check
  // would otherwise be followed out of the folder.
  return open_regular_file_in(folder_, file_name);
}

MediaResponse serve_media(const std::filesystem::path& media_folder, std::string_view request_path,
                          std::optional<std::string_view> range) {
  FsMediaFolder folder(media_folder);
  return answer_media_address(request_path, range, path_to_utf8(media_folder), folder);
}

}  // namespace zivo
