// Processor, memory, processes and listening sockets from /proc. A listening socket names only its
// inode; the process holding it is found among the links in /proc/PID/fd, and the answer is kept
// so the next reading checks one link instead of every process's descriptors.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "core/system/proc_files.h"
#include "platform/linux/system_linux.h"

namespace zivo {
namespace {

// /proc/net/tcp holds one 150-byte line per socket; a busy server's table stays far below this.
constexpr std::size_t kMaxProcFileBytes = 8 * 1024 * 1024;
constexpr std::size_t kMaxSmallFileBytes = 64 * 1024;
// A listening socket no visible process held is searched for again after this long.
constexpr auto kUnownedRecheck = std::chrono::seconds(30);

std::optional<std::string> read_file(const std::string& path, std::size_t max_bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::string data;
  char buffer[16384];
  while (data.size() < max_bytes) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return data;
}

std::optional<std::uint64_t> socket_inode_of(const std::string& link) {
  char target[64];
  const ssize_t n = readlink(link.c_str(), target, sizeof target);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) return std::nullopt;
  return parse_socket_link(std::string_view(target, static_cast<std::size_t>(n)));
}

std::optional<std::uint32_t> pid_of_entry(const char* name) {
  std::uint32_t pid = 0;
  if (*name == '\0') return std::nullopt;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9' || pid > 400'000'000) return std::nullopt;
    pid = pid * 10 + static_cast<std::uint32_t>(*c - '0');
  }
  return pid;
}

struct SocketHolder {
  std::uint32_t pid = 0;
  std::string fd;
};

class ProcSystemInfo final : public SystemInfo {
 public:
  std::optional<ProcessorTimes> processor_times() override {
    const auto text = read_file("/proc/stat", kMaxSmallFileBytes);
    return text ? parse_proc_stat(*text) : std::nullopt;
  }

  std::optional<MemoryTotals> memory() override {
    const auto text = read_file("/proc/meminfo", kMaxSmallFileBytes);
    return text ? parse_meminfo(*text) : std::nullopt;
  }

  std::vector<TcpListenerRow> tcp_listeners() override {
    const auto text = read_file("/proc/net/tcp", kMaxProcFileBytes);
    if (!text) return {};
    const std::vector<ProcTcpListener> listeners = parse_proc_net_tcp_listeners(*text);
    const std::map<std::uint64_t, SocketHolder> holders = holders_of(listeners);
    std::vector<TcpListenerRow> rows;
    rows.reserve(listeners.size());
    for (const auto& listener : listeners) {
      const auto found = holders.find(listener.inode);
      rows.push_back({listener.port, found == holders.end() ? 0 : found->second.pid});
    }
    return rows;
  }

  std::optional<ProcessFacts> process(std::uint32_t pid) override {
    const std::string folder = "/proc/" + std::to_string(pid);
    const auto comm = read_file(folder + "/comm", kMaxSmallFileBytes);
    if (!comm) return std::nullopt;
    ProcessFacts facts{std::string(trim_comm(*comm)), 0};
    // Kernel threads have no resident set: they read as 0.
    if (const auto status = read_file(folder + "/status", kMaxSmallFileBytes)) {
      facts.resident_bytes = parse_status_resident_bytes(*status).value_or(0);
    }
    return facts;
  }

  std::uint32_t own_pid() override { return static_cast<std::uint32_t>(getpid()); }

 private:
  // Which process holds each listening inode: the last answers where their link still says so,
  // one pass over every process's descriptors for the rest. A socket no visible process holds
  // (another user's, another namespace's) keeps its unknown owner for a while instead of costing
  // a full pass on every reading.
  std::map<std::uint64_t, SocketHolder> holders_of(const std::vector<ProcTcpListener>& listeners) {
    const auto now = std::chrono::steady_clock::now();
    std::map<std::uint64_t, SocketHolder> known;
    std::map<std::uint64_t, std::chrono::steady_clock::time_point> unowned;
    {
      std::lock_guard lock(mutex_);
      known = known_;
      unowned = unowned_;
    }
    std::map<std::uint64_t, SocketHolder> found;
    std::set<std::uint64_t> missing;
    std::map<std::uint64_t, std::chrono::steady_clock::time_point> still_unowned;
    for (const auto& listener : listeners) {
      const auto cached = known.find(listener.inode);
      const auto searched = unowned.find(listener.inode);
      if (cached != known.end() &&
          socket_inode_of("/proc/" + std::to_string(cached->second.pid) + "/fd/" + cached->second.fd) == listener.inode) {
        found.insert(*cached);
      } else if (searched != unowned.end() && now - searched->second < kUnownedRecheck) {
        still_unowned.insert(*searched);
      } else {
        missing.insert(listener.inode);
      }
    }
    if (!missing.empty()) {
      scan_descriptors(missing, found);
      for (const std::uint64_t inode : missing) still_unowned[inode] = now;
    }
    std::lock_guard lock(mutex_);
    known_ = found;
    unowned_ = std::move(still_unowned);
    return found;
  }

  // /proc in its own order (by pid), so a socket shared after a fork goes to the parent.
  static void scan_descriptors(std::set<std::uint64_t>& missing, std::map<std::uint64_t, SocketHolder>& found) {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return;
    while (!missing.empty()) {
      const dirent* entry = readdir(proc);
      if (entry == nullptr) break;
      const auto pid = pid_of_entry(entry->d_name);
      if (!pid) continue;
      const std::string fd_folder = std::string("/proc/") + entry->d_name + "/fd";
      // Another user's descriptors are closed to us: their sockets keep an unknown owner.
      DIR* fds = opendir(fd_folder.c_str());
      if (fds == nullptr) continue;
      while (const dirent* fd = readdir(fds)) {
        if (fd->d_name[0] == '.') continue;
        const auto inode = socket_inode_of(fd_folder + "/" + fd->d_name);
        if (!inode || !missing.contains(*inode)) continue;
        found[*inode] = SocketHolder{*pid, fd->d_name};
        missing.erase(*inode);
      }
      closedir(fds);
    }
    closedir(proc);
  }

  std::mutex mutex_;
  std::map<std::uint64_t, SocketHolder> known_;
  std::map<std::uint64_t, std::chrono::steady_clock::time_point> unowned_;  // when last searched for
};

}  // namespace

std::unique_ptr<SystemInfo> make_proc_system_info() { return std::make_unique<ProcSystemInfo>(); }

}  // namespace zivo
