// Reveal on Windows: Explorer started with "/select," and the path, which opens the folder with
// the item selected.
#include <windows.h>

#include <string>

#include "platform/windows/wide.h"
#include "ports/file_reveal.h"

namespace zivo {
namespace {

class ExplorerFileReveal final : public FileReveal {
 public:
  Status reveal(const std::string& path) override {
    // The path is checked by the caller (it exists, no control characters) and cannot hold a quote:
    // Windows file names never do.
    std::wstring command = L"explorer /select, \"" + widen(path) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process)) {
      return fail("Explorer could not be started (error " + std::to_string(GetLastError()) + ")");
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ok_status();
  }
};

}  // namespace

std::unique_ptr<FileReveal> make_system_file_reveal() { return std::make_unique<ExplorerFileReveal>(); }

}  // namespace zivo
