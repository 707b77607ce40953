/*
 * Opens one plain name inside a folder as a read-only MediaFile. Names with separators, a colon or
 * NUL are refused, as are dot names, reparse points, directories and anything that is not a disk
 * file. read_at then reads at explicit offsets.
 */
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/windows/wide.h"
#include "ports/folder_file.h"

namespace zivo {
namespace {

class Win32File : public MediaFile {
 public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}
  Win32File(const Win32File&) = delete;
  Win32File& operator=(const Win32File&) = delete;
  ~Win32File() override { CloseHandle(handle_); }

  std::optional<std::uint64_t> size() override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size) || size.QuadPart < 0) return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  bool read_at(std::uint64_t offset, std::size_t count, std::string& out) override {
    // `out` is sized first and cleared on any failure, so a caller never sees part of a read.
    out.assign(count, '\0');
    std::size_t done = 0;
    while (done < count) {
      const std::uint64_t at = offset + done;
      OVERLAPPED position{};
      // The offset is split into 32-bit halves. For example, 0x100000010 gives Offset 0x10 and
      // OffsetHigh 1.
      position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
      position.OffsetHigh = static_cast<DWORD>(at >> 32);
      // Reads at most 1 GiB per call because ReadFile takes a DWORD count.
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
      DWORD got = 0;
      // Reading 0 bytes before `count` is reached means the file ended early, which counts as
      // failure.
      if (!ReadFile(handle_, out.data() + done, chunk, &got, &position) || got == 0) {
        out.clear();
        return false;
      }
      done += got;
    }
    return true;
  }

 private:
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<MediaFile> open_regular_file_in(const std::filesystem::path& folder, std::string_view name) {
  // Rejecting a colon also shuts out drive-relative names and alternate data streams.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) {
    return nullptr;
  }
  const std::wstring path = (folder / widen(name)).native();
  // The reparse point itself is opened, not what it points to; it is then refused below.
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  // The handle is owned before the checks, so each early return below closes it.
  auto file = std::make_unique<Win32File>(handle);
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    return nullptr;
  }
  return file;
}

}  // namespace zivo
