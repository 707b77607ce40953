// The Windows notification database (read through a copy taken with full sharing, so Windows keeps
// writing while Zivo reads) and the toast banner Windows shows in the bottom-right corner.
#include <windows.h>

#include "core/notifications/notification_sources.h"
#include "core/shell/program_data.h"
#include "platform/windows/wide.h"
#include "ports/environment.h"
#include "ports/notification_sources.h"

namespace zivo {
namespace {

struct FileHandle {
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~FileHandle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

std::string error_text(const char* step) { return std::string(step) + " failed (error " + std::to_string(GetLastError()) + ")"; }

class Win32ToastBanner final : public ToastBanner {
 public:
  void hide_if_shown() override {
    HWND banner = FindWindowW(class_.c_str(), title_.c_str());
    // Posted, not sent: a busy shell must not hold the watcher.
    if (banner != nullptr && IsWindowVisible(banner)) ShowWindowAsync(banner, SW_HIDE);
  }

 private:
  std::wstring class_ = widen(kToastBannerClass);
  std::wstring title_ = widen(kToastBannerTitle);
};

}  // namespace

std::optional<std::filesystem::path> locate_notification_database() {
  const auto local = get_environment("LOCALAPPDATA");
  if (!local || local->empty()) return std::nullopt;
  return windows_notification_database(path_from_utf8(*local));
}

std::optional<FileStamp> stamp_file(const std::filesystem::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::nullopt;
  const auto size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  const auto ticks = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                     data.ftLastWriteTime.dwLowDateTime;
  // 100 ns ticks since 1601; only ever compared, so kept on that scale.
  return FileStamp{size, static_cast<std::int64_t>(ticks * 100)};
}

Status copy_file_shared(const std::filesystem::path& from, const std::filesystem::path& to) {
  FileHandle in{CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
  if (in.handle == INVALID_HANDLE_VALUE) return fail(error_text("open source"));
  FileHandle out{CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (out.handle == INVALID_HANDLE_VALUE) return fail(error_text("open copy"));
  char buffer[64 * 1024];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in.handle, buffer, sizeof buffer, &got, nullptr)) return fail(error_text("read source"));
    if (got == 0) break;
    DWORD put = 0;
    if (!WriteFile(out.handle, buffer, got, &put, nullptr) || put != got) return fail(error_text("write copy"));
  }
  return ok_status();
}

std::unique_ptr<ToastBanner> make_system_toast_banner() { return std::make_unique<Win32ToastBanner>(); }

// Windows' notifications come from its database; there is no bus to listen to.
std::unique_ptr<DesktopNotifications> make_system_desktop_notifications() { return nullptr; }

}  // namespace zivo
