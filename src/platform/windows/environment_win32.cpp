/*
 * Reads and writes environment variables through the wide Win32 calls, converting the UTF-8 names
 * and values with widen and narrow, and finds the running executable's path.
 */
#include <windows.h>

#include <vector>

#include "platform/windows/wide.h"
#include "ports/environment.h"

namespace zivo {

std::optional<std::string> get_environment(std::string_view name) {
  const std::wstring wide_name = widen(name);
  // A query with no buffer returns the size needed, counting the terminator. 0 means the variable
  // is not set or cannot be read.
  const DWORD needed = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::vector<wchar_t> buffer(needed);
  const DWORD written = GetEnvironmentVariableW(wide_name.c_str(), buffer.data(), needed);
  // If the variable grew between the two calls, the second call returns a size again rather than a
  // length. That case gives nullopt instead of a retry.
  if (written == 0 || written >= needed) return std::nullopt;
  return narrow(std::wstring_view(buffer.data(), written));
}

bool set_environment(std::string_view name, std::string_view value) {
  const std::wstring wide_name = widen(name);
  const std::wstring wide_value = widen(value);
  // Both the Win32 block (read by child processes such as the web view) and the CRT copy.
  return SetEnvironmentVariableW(wide_name.c_str(), wide_value.c_str()) != 0 &&
         _wputenv_s(wide_name.c_str(), wide_value.c_str()) == 0;
}

// Windows has no platform data home here, so the result is always nullopt.
std::optional<std::string> platform_data_home() { return std::nullopt; }

}  // namespace zivo

namespace zivo {

std::string executable_path() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (size == 0) return {};
    if (size < buffer.size()) return narrow(std::wstring_view(buffer.data(), size));
    // A full buffer means the path was cut short, so the buffer size is doubled and the call
    // retried. For example, 260 becomes 520, then 1040.
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace zivo
