// The Windows clipboard behind the Clipboard port: the sequence number, CF_UNICODETEXT in and out,
// and CF_HDROP for the shelf. The clipboard is opened without an owner window and closed on every
// path once it was opened.
#include <windows.h>

#include <cstring>
#include <string>

#include "core/clipboard/clipboard.h"
#include "core/shelf/shelf.h"
#include "platform/windows/wide.h"
#include "ports/clipboard.h"

namespace zivo {
namespace {

// The system's text for the last error, or "<step> failed" when it has none.
std::string last_error_text(const char* step) {
  const DWORD error = GetLastError();
  wchar_t* buffer = nullptr;
  const DWORD length = error == 0 ? 0
                                  : FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.')) {
    text.pop_back();
  }
  return text.empty() ? std::string(step) + " failed" : narrow(text);
}

class OpenedClipboard {
 public:
  OpenedClipboard() : open_(OpenClipboard(nullptr) != 0) {}
  ~OpenedClipboard() {
    if (open_) CloseClipboard();
  }
  bool open() const { return open_; }

 private:
  bool open_;
};

// Empties the clipboard and hands it `bytes` in a new movable block as `format`.
Status put_block(UINT format, const void* bytes, std::size_t size, UINT flags) {
  OpenedClipboard clipboard;
  if (!clipboard.open()) return fail(last_error_text("OpenClipboard"));
  if (!EmptyClipboard()) return fail(last_error_text("EmptyClipboard"));
  HGLOBAL block = GlobalAlloc(flags, size);
  if (block == nullptr) return fail(last_error_text("GlobalAlloc"));
  void* target = GlobalLock(block);
  if (target == nullptr) {
    GlobalFree(block);
    return fail(std::string(kGlobalLockFailed));
  }
  std::memcpy(target, bytes, size);
  GlobalUnlock(block);
  if (SetClipboardData(format, block) == nullptr) {
    const std::string error = last_error_text("SetClipboardData");
    GlobalFree(block);  // still ours: the clipboard took nothing
    return fail(error);
  }
  return ok_status();
}

class Win32Clipboard final : public Clipboard {
 public:
  std::uint32_t sequence_number() override { return GetClipboardSequenceNumber(); }

  std::optional<std::string> read_text() override {
    OpenedClipboard clipboard;
    if (!clipboard.open()) return std::nullopt;
    HANDLE handle = GetClipboardData(CF_UNICODETEXT);
    if (handle == nullptr) return std::nullopt;
    const SIZE_T size = GlobalSize(handle);
    // The size rule comes first so that a huge block is never locked or copied.
    if (size < kClipboardMinBlockBytes || size > kClipboardMaxBlockBytes) return std::nullopt;
    const auto* units = static_cast<const char16_t*>(GlobalLock(handle));
    if (units == nullptr) return std::nullopt;
    std::optional<std::string> text = clipboard_text_from_utf16(units, size);
    GlobalUnlock(handle);
    return text;
  }

  Status write_text(const std::string& text) override {
    const std::u16string units = utf16_with_nul(text);
    return put_block(CF_UNICODETEXT, units.data(), units.size() * sizeof(char16_t), GMEM_MOVEABLE);
  }

  Status write_files(const std::vector<std::string>& paths) override {
    const std::string block = drop_files_block(paths);
    return put_block(CF_HDROP, block.data(), block.size(), GMEM_MOVEABLE | GMEM_ZEROINIT);
  }
};

}  // namespace

std::unique_ptr<Clipboard> make_system_clipboard() { return std::make_unique<Win32Clipboard>(); }

}  // namespace zivo
