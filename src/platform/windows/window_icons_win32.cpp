// Icon handles to PNG: the bitmaps are read as 32-bit top-down DIBs and handed to the core encoder,
// which also owns the size limits and the mask-to-alpha repair. Shell lookups fall through from
// the most specific source to the most generic, and every handle made here is destroyed here.
#include "platform/windows/window_icons_win32.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <commoncontrols.h>
#include <wrl/client.h>

#include <cstdint>
#include <vector>

#include "core/common/unicode_text.h"
#include "core/icons/icon_cache.h"
#include "core/icons/icon_paths.h"
#include "core/icons/png_icon.h"
#include "platform/windows/com_apartment.h"
#include "platform/windows/wide.h"
#include "ports/environment.h"

namespace zivo {
namespace {

// Shell link buffers, in UTF-16 units.
constexpr int kShellLinkTextUnits = 520;

// The shell's link and image list objects want a single-threaded apartment; a thread that already
// joined the multithreaded one keeps it (both objects work there too).
struct IconApartment {
  IconApartment() : joined(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~IconApartment() {
    if (joined) CoUninitialize();
  }
  bool joined;
};

void join_icon_apartment() { thread_local IconApartment apartment; }

// Reads `bitmap` as width x height B, G, R, A pixels, top row first; empty when no line was read.
std::vector<std::uint8_t> read_dib_pixels(HDC dc, HBITMAP bitmap, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS) == 0) return {};
  return pixels;
}

std::optional<std::string> encode_and_destroy(HICON icon) {
  if (icon == nullptr) return std::nullopt;
  auto url = icon_handle_data_url(icon);
  DestroyIcon(icon);
  return url;
}

// The 48 x 48 system image list's icon for the path's type.
std::optional<std::string> shell_image_icon(const std::wstring& path) {
  SHFILEINFOW info{};
  if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX) == 0) return std::nullopt;
  ComPtr<IImageList> list;
  if (FAILED(SHGetImageList(SHIL_EXTRALARGE, __uuidof(IImageList), com_out(list))) || !list) return std::nullopt;
  HICON icon = nullptr;
  if (FAILED(list->GetIcon(info.iIcon, ILD_TRANSPARENT, &icon))) return std::nullopt;
  return encode_and_destroy(icon);
}

std::optional<std::string> shell_file_icon(const std::wstring& path) {
  SHFILEINFOW info{};
  if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_ICON) == 0) return std::nullopt;
  return encode_and_destroy(info.hIcon);
}

struct ShortcutFacts {
  std::wstring target;
  std::wstring icon_location;
  int icon_index = 0;
};

std::optional<ShortcutFacts> read_shortcut(const std::wstring& path) {
  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, com_out(link)))) {
    return std::nullopt;
  }
  ComPtr<IPersistFile> file;
  if (FAILED(link.As(&file)) || FAILED(file->Load(path.c_str(), STGM_READ))) return std::nullopt;
  ShortcutFacts facts;
  std::vector<wchar_t> buffer(kShellLinkTextUnits, L'\0');
  if (SUCCEEDED(link->GetPath(buffer.data(), kShellLinkTextUnits, nullptr, SLGP_RAWPATH))) {
    facts.target = buffer.data();  // up to the first NUL
  }
  std::fill(buffer.begin(), buffer.end(), L'\0');
  if (SUCCEEDED(link->GetIconLocation(buffer.data(), kShellLinkTextUnits, &facts.icon_index))) {
    facts.icon_location = buffer.data();
  }
  return facts;
}

std::optional<std::string> shortcut_icon(const std::wstring& path) {
  std::optional<std::string> icon;
  if (const auto link = read_shortcut(path)) {
    if (!link->icon_location.empty()) icon = icon_from_location(narrow(link->icon_location), link->icon_index);
    const std::string target = narrow(link->target);
    if (!icon && !target.empty() && !is_app_alias_path(target)) {
      icon = icon_from_location(target, 0);
      if (!icon) icon = shell_image_icon(link->target);
    }
  }
  if (!icon) icon = shell_image_icon(path);
  return icon;
}

}  // namespace

std::optional<std::string> icon_handle_data_url(HICON icon) {
  ICONINFO info{};
  if (icon == nullptr || !GetIconInfo(icon, &info)) return std::nullopt;
  // GetIconInfo hands over copies of both bitmaps.
  struct IconBitmaps {
    ICONINFO& info;
    ~IconBitmaps() {
      if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
      if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    }
  } owned{info};
  const HBITMAP source = info.hbmColor != nullptr ? info.hbmColor : info.hbmMask;
  if (source == nullptr) return std::nullopt;
  BITMAP bitmap{};
  GetObjectW(source, sizeof bitmap, &bitmap);  // a failed read leaves 0 x 0: the default size
  const IconSize size = icon_read_size(bitmap.bmWidth, bitmap.bmHeight, info.hbmColor != nullptr);

  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return std::nullopt;
  std::vector<std::uint8_t> pixels = read_dib_pixels(dc, source, size.width, size.height);
  if (!pixels.empty() && info.hbmMask != nullptr && icon_lacks_alpha(pixels)) {
    const std::vector<std::uint8_t> mask = read_dib_pixels(dc, info.hbmMask, size.width, size.height);
    if (!mask.empty()) repair_icon_alpha(pixels, &mask);
  }
  DeleteDC(dc);
  if (pixels.empty()) return std::nullopt;
  return icon_data_url(size.width, size.height, pixels);
}

std::optional<std::string> icon_from_location(const std::string& path, int index) {
  const std::string expanded = expand_icon_location(path, get_environment);
  if (!fits_classic_path_limit(expanded)) return std::nullopt;
  const std::wstring wide = widen(expanded);
  if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  HICON icon = nullptr;
  UINT id = 0;
  const UINT count = PrivateExtractIconsW(wide.c_str(), index, kExtractedIconPixels, kExtractedIconPixels, &icon,
                                          &id, 1, 0);
  if (count == 0 || count == 0xFFFFFFFF) return std::nullopt;
  return encode_and_destroy(icon);
}

std::optional<std::string> path_icon_data_url(const std::string& path) {
  const std::string key = icon_cache_key(path);
  if (key.empty()) return std::nullopt;
  join_icon_apartment();
  const std::string trimmed(trim_white_space(path));
  const std::wstring wide = widen(trimmed);

  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  std::optional<std::uintmax_t> file_size;
  bool is_folder = false;
  if (GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &attributes)) {
    file_size = (static_cast<std::uintmax_t>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
    is_folder = (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  const bool skip = skip_icon_lookup(key, file_size, is_folder);

  std::optional<std::string> icon;
  if (is_shortcut_key(key)) {
    icon = shortcut_icon(wide);
  } else {
    if (skip) return std::nullopt;
    icon = icon_from_location(trimmed, 0);
    if (!icon) icon = shell_image_icon(wide);
  }
  if (!icon && !skip) icon = shell_file_icon(wide);
  return icon;
}

}  // namespace zivo
