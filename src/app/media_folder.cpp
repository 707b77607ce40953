#include "app/media_folder.h"

#include <fstream>
#include <ios>
#include <limits>
#include <system_error>
#include <utility>

namespace zivo {
namespace {

namespace fs = std::filesystem;

// Names travel as UTF-8; a path built from a plain std::string would take the ANSI code page on
// Windows.
fs::path path_from_utf8(std::string_view text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::string utf8_from_path(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

class FsMediaFile : public MediaFile {
 public:
  explicit FsMediaFile(std::ifstream stream) : stream_(std::move(stream)) {}

  std::optional<std::uint64_t> size() override {
    stream_.clear();
    stream_.seekg(0, std::ios::end);
    const std::streamoff end = stream_.tellg();
    if (!stream_ || end < 0) return std::nullopt;
    return static_cast<std::uint64_t>(end);
  }

  bool read_at(std::uint64_t offset, std::size_t count, std::string& out) override {
    out.clear();
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::streamoff>::max())) {
      return false;
    }
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
    if (!stream_) return false;
    out.resize(count);
    stream_.read(out.data(), static_cast<std::streamsize>(count));
    if (static_cast<std::size_t>(stream_.gcount()) != count) {
      out.clear();
      return false;
    }
    return true;
  }

 private:
  std::ifstream stream_;
};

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

  const fs::path entry = folder_ / name;
  // Symlinks are refused outright; anything but a regular file (a FIFO would block the worker) too.
  const fs::file_status status = fs::symlink_status(entry, error);
  if (error || !fs::is_regular_file(status)) return nullptr;
  const fs::path real_folder = fs::canonical(folder_, error);
  if (error) return nullptr;
  const fs::path real_entry = fs::canonical(entry, error);
  if (error || real_entry.parent_path() != real_folder) return nullptr;

  std::ifstream stream(entry, std::ios::binary);
  if (!stream.is_open()) return nullptr;
  return std::make_unique<FsMediaFile>(std::move(stream));
}

MediaResponse serve_media(const std::filesystem::path& media_folder, std::string_view request_path,
                          std::optional<std::string_view> range) {
  FsMediaFolder folder(media_folder);
  return answer_media_address(request_path, range, utf8_from_path(media_folder), folder);
}

}  // namespace zivo
