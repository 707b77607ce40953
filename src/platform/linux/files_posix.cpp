#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

#include "ports/files.h"

namespace zivo {
namespace {

constexpr std::string_view kWriteFailed = "Failed to write ";

std::atomic<unsigned> temp_counter{0};

Status failure(const std::filesystem::path& path, int error) {
  return fail(std::string(kWriteFailed) + path.string() + ": " + std::generic_category().message(error));
}

// A name left by a crashed run of a process with the same id is skipped, not reported.
int open_temp(const std::filesystem::path& path, std::filesystem::path& temp) {
  int fd = -1;
  for (int attempt = 0; attempt < 16; ++attempt) {
    temp = path;
    temp += std::string(kReplacingTempInfix) + std::to_string(::getpid()) + "-" + std::to_string(temp_counter.fetch_add(1));
    do {
      fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != EEXIST) break;
  }
  return fd;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Makes the rename itself durable. Some file systems refuse fsync on a folder; the new content is
// already in place by then, so that refusal is not a failed write.
void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Status write_file_replacing(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path temp;
  const int fd = open_temp(path, temp);
  if (fd < 0) return failure(path, errno);

  int error = 0;
  if (!write_all(fd, bytes) || ::fsync(fd) != 0) error = errno;
  // close() after a failed write is only clean-up; its own error matters only when all else worked.
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return failure(path, error);
  }
  sync_folder(path.parent_path());
  return ok_status();
}

}  // namespace zivo
