/*
 * Replaces a file whole. The bytes go to a new uniquely named file beside the target, are flushed
 * and are then moved over the target with write-through. Any failure deletes that file and reports
 * the target path with the system's message.
 */
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/windows/wide.h"
#include "ports/files.h"

namespace zivo {
namespace {

constexpr std::string_view kWriteFailed = "Failed to write ";
constexpr std::string_view kUnknownError = "error ";

std::atomic<unsigned> temp_counter{0};

std::string system_message(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // With no system message, the text is "error " followed by the number.
  if (length == 0 || buffer == nullptr) return std::string(kUnknownError) + std::to_string(error);
  std::wstring text(buffer, length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  return narrow(text);
}

Status failure(const std::filesystem::path& path, DWORD error) {
  return fail(std::string(kWriteFailed) + narrow(path.native()) + ": " + system_message(error));
}

bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    // Writes at most 1 GiB per call because WriteFile takes a DWORD count. A short write just
    // moves the remaining view forward.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// A name left by a crashed run of a process with the same id is skipped, not reported.
HANDLE create_temp(const std::filesystem::path& path, std::wstring& temp) {
  HANDLE file = INVALID_HANDLE_VALUE;
  // Tries up to 16 names, each being the path plus the infix, the process id, "-" and the next
  // counter value. Only ERROR_FILE_EXISTS leads to another try.
  for (int attempt = 0; attempt < 16; ++attempt) {
    temp = path.native();
    temp += widen(kReplacingTempInfix) + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(temp_counter.fetch_add(1));
    file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return file;
}

}  // namespace

Status write_file_replacing(const std::filesystem::path& path, std::string_view bytes) {
  std::wstring temp;
  HANDLE file = create_temp(path, temp);
  // GetLastError still holds the creation error here.
  if (file == INVALID_HANDLE_VALUE) return failure(path, GetLastError());

  DWORD error = ERROR_SUCCESS;
  // The first error is kept. The handle is closed before the move because the file was opened with
  // no sharing.
  if (!write_all(file, bytes) || !FlushFileBuffers(file)) error = GetLastError();
  CloseHandle(file);
  if (error == ERROR_SUCCESS &&
      !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error != ERROR_SUCCESS) {
    DeleteFileW(temp.c_str());
    return failure(path, error);
  }
  return ok_status();
}

}  // namespace zivo
