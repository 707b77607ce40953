// SelfUpdate on Linux: a verified executable is copied beside the running one and renamed over it,
// and the program starts the new file again once its loop has ended. Installers cannot run here.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>

#include "ports/environment.h"
#include "ports/self_update.h"

namespace zivo {
namespace {

constexpr char kElfMagic[] = {0x7f, 'E', 'L', 'F'};

std::string errno_text(std::string_view what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

bool starts_as_elf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[4] = {};
  return in.read(head, sizeof head) && std::memcmp(head, kElfMagic, sizeof head) == 0;
}

// Copies `from` into a new file `to` with `mode`, flushed to disk.
Status copy_flushed(const std::filesystem::path& from, const std::filesystem::path& to, mode_t mode) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail(errno_text("Cannot open", from));
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (out < 0) {
    const std::string text = errno_text("Cannot create", to);
    ::close(in);
    return fail(text);
  }
  char buffer[1 << 16];
  std::string error;
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno_text("Cannot read", from);
      break;
    }
    for (ssize_t done = 0; done < got && error.empty();) {
      const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno != EINTR) error = errno_text("Cannot write", to);
      if (put > 0) done += put;
    }
    if (!error.empty()) break;
  }
  if (error.empty() && ::fchmod(out, mode) != 0) error = errno_text("Cannot set the mode of", to);
  if (error.empty() && ::fsync(out) != 0) error = errno_text("Cannot flush", to);
  ::close(in);
  if (::close(out) != 0 && error.empty()) error = errno_text("Cannot close", to);
  if (!error.empty()) {
    ::unlink(to.c_str());
    return fail(error);
  }
  return ok_status();
}

class PosixSelfUpdate : public SelfUpdate {
 public:
  Result<std::filesystem::path> executable() override {
    const std::string path = executable_path();
    if (path.empty()) return fail("Cannot find the running executable");
    return std::filesystem::path(path);
  }

  Status can_install(UpdateKind kind, const std::filesystem::path& target) override {
    if (kind != UpdateKind::kExecutable) return fail(installer_unsupported_text());
    // The rename needs the folder; the file itself is replaced, not written.
    if (::access(target.parent_path().c_str(), W_OK | X_OK) != 0) return fail(not_writable_text());
    return ok_status();
  }

  Status start_installer(const std::filesystem::path&) override { return fail(installer_unsupported_text()); }

  Status swap_in(const std::filesystem::path& staged, const std::filesystem::path& target,
                 const std::filesystem::path&) override {
    if (!starts_as_elf(staged)) return fail(not_an_executable_text());
    struct stat info {};
    const mode_t mode = ::stat(target.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0755;
    // A rename within one folder is atomic: a crash leaves the old or the new program, never half.
    const auto temporary = target.parent_path() / ("." + target.filename().string() + ".update-" + std::to_string(::getpid()));
    ::unlink(temporary.c_str());
    if (const Status copied = copy_flushed(staged, temporary, mode | S_IXUSR); !copied) return copied;
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
      const std::string text = errno_text("Cannot replace", target);
      ::unlink(temporary.c_str());
      return fail(text);
    }
    std::error_code ignored;
    std::filesystem::remove(staged, ignored);
    std::lock_guard lock(mutex_);
    restart_ = target;
    return ok_status();
  }

  std::optional<std::filesystem::path> restart_after_exit() const override {
    std::lock_guard lock(mutex_);
    return restart_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> restart_;
};

}  // namespace

std::unique_ptr<SelfUpdate> make_system_self_update() { return std::make_unique<PosixSelfUpdate>(); }

// Replaces this process with `program`, same arguments; returns only when that failed.
void restart_process(const std::filesystem::path& program, char** argv) {
  ::execv(program.c_str(), argv);
}

}  // namespace zivo
