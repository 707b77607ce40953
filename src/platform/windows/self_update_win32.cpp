// SelfUpdate on Windows: a verified installer is opened by the shell; a verified executable is
// swapped in by a batch script (core/updater) that waits for Zivo to exit, moves the file over the
// running program and starts it.
#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <fstream>

#include "core/shell/program_data.h"
#include "core/url/external_url.h"
#include "platform/windows/wide.h"
#include "ports/environment.h"
#include "ports/self_update.h"

namespace zivo {
namespace {

// An unreadable file, or one shorter than two bytes, counts as not an executable.
bool starts_as_pe(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[2] = {};
  return in.read(head, sizeof head) && head[0] == 'M' && head[1] == 'Z';
}

std::string last_error_text() {
  const DWORD code = GetLastError();
  wchar_t* buffer = nullptr;
  // The system allocates the buffer, which is freed with LocalFree; a size of 0 falls back to the
  // bare error code.
  const DWORD size = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                    nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = size ? narrow(std::wstring_view(buffer, size)) : "Windows error " + std::to_string(code);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

class Win32SelfUpdate : public SelfUpdate {
 public:
  Result<std::filesystem::path> executable() override {
    const std::string path = executable_path();
    // An empty path reports the last system error.
    if (path.empty()) return fail(last_error_text());
    return path_from_utf8(path);
  }

  // Every kind and path is accepted on Windows.
  Status can_install(UpdateKind, const std::filesystem::path&) override { return ok_status(); }

  Status start_installer(const std::filesystem::path& staged) override {
    const std::string target = path_to_utf8(staged);
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", staged.wstring().c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW returns a value above 32 on success; anything else is an error code for the
    // failure text.
    if (result > 32) return ok_status();
    return fail(launch_failure_text(target, static_cast<long long>(result)));
  }

  Status swap_in(const std::filesystem::path& staged, const std::filesystem::path& target,
                 const std::filesystem::path& updates_folder) override {
    // Checked before any script is written, so a staged file that is not an executable never
    // replaces the program.
    if (!starts_as_pe(staged)) return fail(not_an_executable_text());
    const std::filesystem::path script = updates_folder / std::string(kSwapScriptName);
    {
      // trunc replaces a script left from an earlier update; closing before the check makes a
      // failed flush show up.
      std::ofstream out(script, std::ios::binary | std::ios::trunc);
      // The current process id lets the script wait for this process to exit.
      out << swap_script(path_to_utf8(staged), path_to_utf8(target), GetCurrentProcessId());
      out.close();
      if (!out) return fail("Cannot write " + path_to_utf8(script));
    }
    // The quotes keep a path with spaces whole; command.data() is passed because CreateProcessW
    // may write into the buffer.
    std::wstring command = L"cmd /C \"" + script.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CREATE_NO_WINDOW keeps the console hidden; FALSE passes none of this process's handles on.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process))
      return fail(last_error_text());
    // Nothing waits on the script, so both handles are closed at once.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ok_status();
  }
};

}  // namespace

std::unique_ptr<SelfUpdate> make_system_self_update() { return std::make_unique<Win32SelfUpdate>(); }

// The swap script starts the new program; this process is never replaced in place.
void restart_process(const std::filesystem::path&, char**) {}

}  // namespace zivo
