// The notification database on Linux is whatever file ZIVO_NOTIFICATION_DB names (a copy of a
// Windows database, or a test's own); the files are read with plain POSIX calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/shell/program_data.h"
#include "ports/environment.h"
#include "ports/notification_sources.h"

namespace zivo {
namespace {

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

std::string error_text(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

}  // namespace

std::optional<std::filesystem::path> locate_notification_database() {
  const auto named = get_environment("ZIVO_NOTIFICATION_DB");
  if (!named || named->empty()) return std::nullopt;
  return path_from_utf8(*named);
}

std::optional<FileStamp> stamp_file(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileStamp{static_cast<std::uint64_t>(info.st_size),
                   static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

Status copy_file_shared(const std::filesystem::path& from, const std::filesystem::path& to) {
  Fd in{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) return fail(error_text("open source"));
  Fd out{::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
  if (out.fd < 0) return fail(error_text("open copy"));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(in.fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(error_text("read source"));
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out.fd, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return fail(error_text("write copy"));
      }
      done += put;
    }
  }
  return ok_status();
}

// Linux desktops show their own notifications; there is no banner of Windows' to hide.
std::unique_ptr<ToastBanner> make_system_toast_banner() { return nullptr; }

}  // namespace zivo
