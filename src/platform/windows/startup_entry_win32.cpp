/*
 * Keeps a launch-at-start-up entry as one string value, named kStartupValueName, under a subkey of
 * HKEY_CURRENT_USER. set_enabled(true) writes the quoted path of the executable,
 * set_enabled(false) deletes the value, and is_enabled reports whether a value longer than an
 * empty string exists. Each call opens the key with only the access it needs and closes it before
 * returning, so no handle is kept between calls. The path comes from an injected function, which
 * defaults to asking the system for the running module's file name.
 */
#include "platform/windows/startup_entry_win32.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "core/resource/autostart_entry.h"
#include "platform/windows/wide.h"

namespace zivo {
namespace {

constexpr std::string_view kOpenRunKeyFailed = "Failed to open Windows Run registry key (code ";

// The text must already end with "(code ", because this appends only the number and the closing
// parenthesis: kOpenRunKeyFailed with 5 gives "Failed to open Windows Run registry key (code 5)".
std::string with_code(std::string_view text, LONG code) {
  return std::string(text) + std::to_string(code) + ")";
}

std::string system_text(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // When the system has no message for the code, the caller still gets "error N".
  if (length == 0 || buffer == nullptr) return "error " + std::to_string(error);
  std::wstring text(buffer, length);
  // The buffer came from FormatMessageW with ALLOCATE_BUFFER, so it is copied first and then
  // released with LocalFree.
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  // System messages end with a line break, which the loop above trims before converting to UTF-8.
  return narrow(text);
}

Result<std::wstring> running_executable() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // Zero is the only failure result; the reason is read from GetLastError.
    if (size == 0) return fail(system_text(GetLastError()));
    // A result shorter than the buffer means the whole path fit. A result equal to the buffer size
    // means it was cut off, so the buffer doubles (260, 520, 1040, …) and the call is repeated
    // until it fits.
    if (size < buffer.size()) return std::wstring(buffer.data(), size);
    buffer.resize(buffer.size() * 2);
  }
}

class RegistryStartupEntry final : public StartupEntry {
 public:
  RegistryStartupEntry(std::wstring subkey, std::function<Result<std::wstring>()> executable)
      : subkey_(std::move(subkey)), executable_(std::move(executable)) {
    // An empty function, which is the header's default, falls back to the running executable.
    if (!executable_) executable_ = running_executable;
  }

  bool is_enabled() override {
    HKEY key = nullptr;
    // A key that cannot be opened, including a missing one, reads as disabled rather than as an
    // error.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey_.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    // With a null data buffer the query only reports the value's size in bytes.
    const LONG status = RegQueryValueExW(key, kStartupValueName, nullptr, nullptr, nullptr, &size);
    RegCloseKey(key);
    // An empty string is 2 bytes with its NUL: anything shorter than one character is no entry.
    return status == ERROR_SUCCESS && size >= 3;
  }

  Result<bool> set_enabled(bool enabled) override {
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, subkey_.c_str(), 0, KEY_SET_VALUE, &key);
    if (opened != ERROR_SUCCESS) return fail(with_code(kOpenRunKeyFailed, opened));
    // The result is the state after the call: true after a write, false after a delete, or a
    // failure.
    Result<bool> result = enabled ? write_value(key) : delete_value(key);
    RegCloseKey(key);
    return result;
  }

 private:
  Result<bool> write_value(HKEY key) {
    Result<std::wstring> path = executable_();
    if (!path.ok()) return fail(std::string(kResolveExecutableFailed) + path.error());
    // The path is wrapped in quotes so that a path containing spaces is read as one program when
    // it is launched.
    const std::wstring data = widen("\"" + clean_executable_path(narrow(path.value())) + "\"");
    // REG_SZ wants a byte count that includes the terminating NUL: a 12-character quoted path
    // gives (12 + 1) * 2 = 26 bytes.
    const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    const LONG status =
        RegSetValueExW(key, kStartupValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), bytes);
    if (status != ERROR_SUCCESS) return fail(with_code(std::string(kRegisterStartupFailed) + " (code ", status));
    return true;
  }

  static Result<bool> delete_value(HKEY key) {
    const LONG status = RegDeleteValueW(key, kStartupValueName);
    // A value that is already absent counts as removed, so disabling twice succeeds.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
      return fail(with_code(std::string(kRemoveStartupFailed) + " (code ", status));
    }
    return false;
  }

  std::wstring subkey_;
  std::function<Result<std::wstring>()> executable_;
};

}  // namespace

std::unique_ptr<StartupEntry> make_registry_startup_entry(std::wstring subkey,
                                                          std::function<Result<std::wstring>()> executable) {
  return std::make_unique<RegistryStartupEntry>(std::move(subkey), std::move(executable));
}

std::unique_ptr<StartupEntry> make_system_startup_entry() { return make_registry_startup_entry(kRunKeyPath); }

}  // namespace zivo
