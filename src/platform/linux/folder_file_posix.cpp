/*
 * Opens one regular file by bare name inside a folder and reads it at given offsets.
 * open_regular_file_in checks the name, opens the folder, opens the name relative to it without
 * following a final symlink, and keeps the descriptor only when fstat shows a regular file.
 * PosixFile owns that descriptor through Descriptor, which closes it on destruction.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "ports/folder_file.h"

namespace zivo {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Leaves -1 behind so the destructor no longer closes the handed-over descriptor.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

class PosixFile : public MediaFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}

  std::optional<std::uint64_t> size() override {
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0 || info.st_size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
  }

  // Fills `out` with exactly `count` bytes by pread from `offset`, retrying EINTR and short reads;
  // an error or end of file before `count` clears `out` and returns false.
  bool read_at(std::uint64_t offset, std::size_t count, std::string& out) override {
    out.assign(count, '\0');
    std::size_t done = 0;
    while (done < count) {
      const ssize_t got = ::pread(fd_.get(), out.data() + done, count - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        out.clear();
        return false;
      }
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  Descriptor fd_;
};

int open_retrying(int folder, const char* name, int flags) {
  int fd;
  do {
    fd = ::openat(folder, name, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

std::unique_ptr<MediaFile> open_regular_file_in(const std::filesystem::path& folder, std::string_view name) {
  // Only a single path component is accepted: a slash, an embedded NUL, "." or ".." would reach
  // outside `folder` or cut the name short.
  if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
    return nullptr;
  }
  const Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) return nullptr;
  // O_NOFOLLOW refuses a symlink as the last part; O_NONBLOCK keeps a FIFO from waiting for a
  // writer until fstat has turned it away.
  Descriptor file(open_retrying(directory.get(), std::string(name).c_str(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return nullptr;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  return std::make_unique<PosixFile>(file.release());
}

}  // namespace zivo
