// Working-set trim over Zivo's process tree: the web view's browser, renderer and utility processes
// are descendants, so trimming only the host process would leave most of the footprint resident.
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <vector>

#include "core/resource/process_tree.h"
#include "ports/process_memory.h"

namespace zivo {
namespace {

void trim(HANDLE process) {
  // Both limits at (SIZE_T)-1 is the documented way to ask for the working set to be emptied.
  SetProcessWorkingSetSizeEx(process, static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1), 0);
}

// Every (process id, parent id); false when no snapshot could be taken.
bool process_snapshot(std::vector<ProcessEntry>& entries) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    entries.push_back({static_cast<std::int64_t>(entry.th32ProcessID), static_cast<std::int64_t>(entry.th32ParentProcessID)});
  }
  CloseHandle(snapshot);
  return true;
}

class Win32ProcessMemory final : public ProcessMemory {
 public:
  std::uint32_t trim_process_tree() override {
    HANDLE self = GetCurrentProcess();
    trim(self);
    EmptyWorkingSet(self);

    std::vector<ProcessEntry> entries;
    if (!process_snapshot(entries)) return 1;

    std::uint32_t count = 0;
    for (std::int64_t id : collect_descendants(GetCurrentProcessId(), entries)) {
      // A child that ended since the snapshot simply does not open.
      HANDLE child = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_SET_QUOTA, FALSE, static_cast<DWORD>(id));
      if (child == nullptr) continue;
      trim(child);
      if (EmptyWorkingSet(child)) ++count;
      CloseHandle(child);
    }
    return 1 + count;
  }
};

}  // namespace

std::unique_ptr<ProcessMemory> make_system_process_memory() { return std::make_unique<Win32ProcessMemory>(); }

}  // namespace zivo
