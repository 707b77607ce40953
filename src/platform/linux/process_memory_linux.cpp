// Linux cannot empty another process's working set the way Windows does. The trim hands this
// process's free heap back with malloc_trim and counts each descendant that still exists, so the
// count means what it means on Windows: the program plus the web view's processes visited.
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "core/resource/process_tree.h"
#include "ports/process_memory.h"

namespace zivo {
namespace {

// The parent pid from /proc/PID/stat; the command name in parentheses may hold spaces and ')'.
std::optional<std::int64_t> parent_of(const std::filesystem::path& stat_file) {
  std::ifstream in(stat_file);
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  const auto close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(line.substr(close + 1));
  std::string state;
  std::int64_t parent = 0;
  if (!(rest >> state >> parent)) return std::nullopt;
  return parent;
}

std::vector<ProcessEntry> process_snapshot() {
  std::vector<ProcessEntry> entries;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process that ended since the directory was read is simply left out.
    if (auto parent = parent_of(it->path() / "stat")) entries.push_back({std::stoll(name), *parent});
  }
  return entries;
}

class LinuxProcessMemory : public ProcessMemory {
 public:
  std::uint32_t trim_process_tree() override {
    ::malloc_trim(0);
    std::uint32_t count = 1;
    const auto self = static_cast<std::int64_t>(::getpid());
    for (const std::int64_t pid : collect_descendants(self, process_snapshot())) {
      std::error_code error;
      if (std::filesystem::exists("/proc/" + std::to_string(pid), error)) ++count;
    }
    return count;
  }
};

}  // namespace

std::unique_ptr<ProcessMemory> make_system_process_memory() { return std::make_unique<LinuxProcessMemory>(); }

}  // namespace zivo
