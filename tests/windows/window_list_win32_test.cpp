// The Win32 window list on real windows: a child process makes the kinds of top-level windows the
// listing rules tell apart, with icons whose pixels the test knows, and the test lists, activates,
// minimizes and closes them. The path icons come from Wine's own programs and folders.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "../support/file_text.h"
#include "app/taskbar/open_windows.h"
#include "core/icons/png_icon.h"
#include "platform/windows/wide.h"
#include "ports/window_list.h"
#include "windows_test_support.h"

namespace zivo_test {
namespace {

constexpr const wchar_t* kProbeClass = L"ZivoWindowListProbe";

struct ProbeWindow {
  const wchar_t* title;
  DWORD ex_style;
  bool owned;  // by the first window
  int width, height;
};

// Two plain application windows, then kinds that are each skipped for one reason, or listed in
// spite of one.
const std::array<ProbeWindow, 9> kProbeWindows = {{
    {L"Zivo First", 0, false, 320, 200},
    {L"Zivo Second", 0, false, 320, 200},
    {L"Zivo Half \xD800 Pair", 0, false, 320, 200},  // an unpaired surrogate
    {L"Zivo Tool", WS_EX_TOOLWINDOW, false, 320, 200},
    {L"Zivo Tool App", WS_EX_TOOLWINDOW | WS_EX_APPWINDOW, false, 320, 200},
    {L"Zivo Owned", 0, true, 320, 200},
    {L"Zivo Owned App", WS_EX_APPWINDOW, true, 320, 200},
    {L" \t ", 0, false, 320, 200},
    {L"Zivo Sliver", 0, false, 1, 200},
}};

constexpr int kAlphaIconWidth = 24, kAlphaIconHeight = 20;
constexpr int kMaskedIconWidth = 20, kMaskedIconHeight = 16;

// B, G, R, A; alpha everywhere non-zero and varying.
std::vector<std::uint8_t> alpha_icon_pixels() {
  std::vector<std::uint8_t> bgra;
  for (int y = 0; y < kAlphaIconHeight; ++y) {
    for (int x = 0; x < kAlphaIconWidth; ++x) {
      bgra.insert(bgra.end(), {static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 12),
                               static_cast<std::uint8_t>((x + y) * 5), static_cast<std::uint8_t>(40 + x * 8)});
    }
  }
  return bgra;
}

// Colour without any alpha; the mask makes every third pixel transparent.
std::vector<std::uint8_t> masked_icon_pixels() {
  std::vector<std::uint8_t> bgra;
  for (int y = 0; y < kMaskedIconHeight; ++y) {
    for (int x = 0; x < kMaskedIconWidth; ++x) {
      bgra.insert(bgra.end(), {static_cast<std::uint8_t>(200 - x * 3), static_cast<std::uint8_t>(y * 9),
                               static_cast<std::uint8_t>(x * 11), 0});
    }
  }
  return bgra;
}

bool masked_transparent(int x, int y) { return (x + y) % 3 == 0; }

HICON make_icon(int width, int height, const std::vector<std::uint8_t>& bgra, bool use_mask_pattern) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (color == nullptr) return nullptr;
  std::copy(bgra.begin(), bgra.end(), static_cast<std::uint8_t*>(bits));
  // Monochrome rows are padded to 16 bits; a set bit is transparent.
  const int stride = ((width + 15) / 16) * 2;
  std::vector<std::uint8_t> mask_bits(static_cast<std::size_t>(stride * height), 0);
  for (int y = 0; y < height && use_mask_pattern; ++y) {
    for (int x = 0; x < width; ++x) {
      if (masked_transparent(x, y)) mask_bits[y * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  HBITMAP mask = CreateBitmap(width, height, 1, 1, mask_bits.data());
  ICONINFO icon_info{TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&icon_info);
  DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

LRESULT CALLBACK probe_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  return DefWindowProcW(window, message, w, l);
}

void register_probe_class() {
  WNDCLASSW probe_class{};
  probe_class.lpfnWndProc = probe_window_procedure;
  probe_class.hInstance = GetModuleHandleW(nullptr);
  probe_class.lpszClassName = kProbeClass;
  RegisterClassW(&probe_class);  // a second registration fails harmlessly
}

HWND make_probe_window(const wchar_t* title) {
  return CreateWindowExW(0, kProbeClass, title, WS_POPUP | WS_VISIBLE, 600, 40, 200, 100, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// Standard Base64 back to bytes; the data URLs only ever hold the standard alphabet.
std::string decode_base64(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
  };
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    const int v = value(c);
    if (v < 0) break;  // padding
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

struct DecodedIcon {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

std::optional<DecodedIcon> decode_icon(const std::optional<std::string>& url) {
  if (!url || !url->starts_with(zivo::kPngDataUrlPrefix)) return std::nullopt;
  const std::string png = decode_base64(std::string_view(*url).substr(zivo::kPngDataUrlPrefix.size()));
  DecodedIcon icon;
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()),
                                          &icon.width, &icon.height, &channels, 4);
  if (pixels == nullptr) return std::nullopt;
  icon.rgba.assign(pixels, pixels + static_cast<std::size_t>(icon.width) * icon.height * 4);
  stbi_image_free(pixels);
  return icon;
}

const zivo::RunningWindowInfo* find_titled(const std::vector<zivo::RunningWindowInfo>& windows, const char* title) {
  for (const auto& window : windows) {
    if (window.title == title) return &window;
  }
  return nullptr;
}

HWND window_of(const zivo::RunningWindowInfo& window) {
  return reinterpret_cast<HWND>(static_cast<std::intptr_t>(window.hwnd));
}

}  // namespace

int run_helper_taskbar_windows() {
  register_probe_class();
  HWND first = nullptr;
  int x = 40;
  for (const ProbeWindow& probe : kProbeWindows) {
    // A sizing frame would enforce a minimum size on the sliver.
    const DWORD style = (probe.width > 1 ? WS_OVERLAPPEDWINDOW : WS_POPUP) | WS_VISIBLE;
    HWND window = CreateWindowExW(probe.ex_style, kProbeClass, probe.title, style, x, 40,
                                  probe.width, probe.height, probe.owned ? first : nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) return 2;
    if (first == nullptr) first = window;
    x += 30;
  }
  // Woken by every sent message, so the test's requests are answered at once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    MsgWaitForMultipleObjectsEx(0, nullptr, 100, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace zivo_test

namespace zivo {
namespace {

using zivo_test::decode_icon;
using zivo_test::find_titled;
using zivo_test::pump_until;

class Win32WindowListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list_ = make_system_window_list();
    ASSERT_NE(list_, nullptr);
  }

  // The listing of the child's windows, waiting until all it should list are there.
  std::vector<RunningWindowInfo> child_windows(OpenWindows& open, DWORD pid, std::size_t expected) {
    std::vector<RunningWindowInfo> mine;
    pump_until([&] {
      mine.clear();
      for (auto& window : open.list()) {
        if (window.pid == pid) mine.push_back(window);
      }
      return mine.size() >= expected;
    });
    return mine;
  }

  std::unique_ptr<WindowList> list_;
};

TEST_F(Win32WindowListTest, ListsAnotherProcesssAppWindowsInFirstSeenOrder) {
  zivo_test::ChildProcess child(L"", zivo_test::kHelperTaskbarWindowsFlag);
  ASSERT_TRUE(child.started());
  // A window of this process, listable in every other respect, is never listed.
  zivo_test::ScopedWindow own(10, 10, 200, 100, WS_POPUP | WS_VISIBLE);
  SetWindowTextW(own.get(), L"Zivo Own Window");

  // Every probe window made, so the skipped kinds are there to be skipped.
  ASSERT_TRUE(pump_until([&] {
    const WindowSnapshot all = list_->snapshot();
    return std::count_if(all.windows.begin(), all.windows.end(), [&](const WindowFacts& f) {
             return f.visible && f.pid == child.id();
           }) == static_cast<std::ptrdiff_t>(zivo_test::kProbeWindows.size());
  }));
  OpenWindows open(list_.get());
  const auto first = child_windows(open, child.id(), 5);
  std::vector<std::string> titles;
  for (const auto& window : first) titles.push_back(window.title);
  std::vector<std::string> expected = {"Zivo First", "Zivo Second", "Zivo Half \xEF\xBF\xBD Pair", "Zivo Tool App",
                                       "Zivo Owned App"};
  EXPECT_TRUE(std::is_permutation(titles.begin(), titles.end(), expected.begin(), expected.end()))
      << ::testing::PrintToString(titles);

  const WindowSnapshot snapshot = list_->snapshot();
  EXPECT_EQ(snapshot.own_pid, GetCurrentProcessId());
  const auto own_facts = std::find_if(snapshot.windows.begin(), snapshot.windows.end(), [&](const WindowFacts& f) {
    return f.handle == static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(own.get()));
  });
  ASSERT_NE(own_facts, snapshot.windows.end());
  EXPECT_EQ(own_facts->title, "Zivo Own Window");
  EXPECT_EQ(own_facts->pid, GetCurrentProcessId());
  for (const auto& window : open.list()) EXPECT_NE(window.pid, GetCurrentProcessId()) << window.title;

  for (const auto& window : first) {
    EXPECT_EQ(window.exe_name, "zivo_windows_tests.exe") << window.exe_path;
    EXPECT_TRUE(window.exe_path.ends_with("\\zivo_windows_tests.exe")) << window.exe_path;
    EXPECT_FALSE(window.is_minimized);
  }

  // Another window brought to the top changes the system's order, not the list's.
  SetWindowPos(zivo_test::window_of(first.back()), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const auto second = child_windows(open, child.id(), 5);
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(second[i].hwnd, first[i].hwnd) << i;
}

// Wine does not hand a window's icon to another process, so the icons sit on windows of this
// process; they are read from another thread, as the blocking workers do, through a sent message.
TEST_F(Win32WindowListTest, WindowIconsComePixelForPixelWithTheMaskStandingInForMissingAlpha) {
  zivo_test::register_probe_class();
  HICON alpha_icon = zivo_test::make_icon(zivo_test::kAlphaIconWidth, zivo_test::kAlphaIconHeight,
                                          zivo_test::alpha_icon_pixels(), false);
  HICON masked_icon = zivo_test::make_icon(zivo_test::kMaskedIconWidth, zivo_test::kMaskedIconHeight,
                                           zivo_test::masked_icon_pixels(), true);
  ASSERT_NE(alpha_icon, nullptr);
  ASSERT_NE(masked_icon, nullptr);
  HWND big = zivo_test::make_probe_window(L"Zivo Big Icon");
  HWND small = zivo_test::make_probe_window(L"Zivo Small Icon");
  SendMessageW(big, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(alpha_icon));
  // Only a small icon: found by the second request.
  SendMessageW(small, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(masked_icon));

  auto read_icon = [&](HWND window) {
    auto pending = std::async(std::launch::async, [&] {
      return list_->window_icon(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(window)));
    });
    pump_until([&] { return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return decode_icon(pending.get());
  };

  const auto alpha = read_icon(big);
  ASSERT_TRUE(alpha.has_value());
  ASSERT_EQ(alpha->width, zivo_test::kAlphaIconWidth);
  ASSERT_EQ(alpha->height, zivo_test::kAlphaIconHeight);
  const auto alpha_source = zivo_test::alpha_icon_pixels();
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < alpha_source.size(); i += 4) {
    const std::array<std::uint8_t, 4> want = {alpha_source[i + 2], alpha_source[i + 1], alpha_source[i],
                                              alpha_source[i + 3]};
    if (!std::equal(want.begin(), want.end(), alpha->rgba.begin() + static_cast<std::ptrdiff_t>(i))) ++wrong;
  }
  EXPECT_EQ(wrong, 0u);

  const auto masked = read_icon(small);
  ASSERT_TRUE(masked.has_value());
  ASSERT_EQ(masked->width, zivo_test::kMaskedIconWidth);
  ASSERT_EQ(masked->height, zivo_test::kMaskedIconHeight);
  const auto masked_source = zivo_test::masked_icon_pixels();
  wrong = 0;
  for (int y = 0; y < zivo_test::kMaskedIconHeight; ++y) {
    for (int x = 0; x < zivo_test::kMaskedIconWidth; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * zivo_test::kMaskedIconWidth + x) * 4;
      const std::uint8_t a = zivo_test::masked_transparent(x, y) ? 0 : 255;
      const std::array<std::uint8_t, 4> want = {masked_source[i + 2], masked_source[i + 1], masked_source[i], a};
      if (!std::equal(want.begin(), want.end(), masked->rgba.begin() + static_cast<std::ptrdiff_t>(i))) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0u);

  // The icons stay the window's: still usable after being read.
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(alpha_icon, &info));
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_EQ(list_->window_icon(0), std::nullopt);

  DestroyWindow(big);
  DestroyWindow(small);
  DestroyIcon(alpha_icon);
  DestroyIcon(masked_icon);
}

TEST_F(Win32WindowListTest, ActivatesMinimizesRestoresAndClosesAnotherProcesssWindow) {
  zivo_test::ChildProcess child(L"", zivo_test::kHelperTaskbarWindowsFlag);
  ASSERT_TRUE(child.started());
  OpenWindows open(list_.get());
  const auto windows = child_windows(open, child.id(), 5);
  const auto* target = find_titled(windows, "Zivo Second");
  ASSERT_NE(target, nullptr);
  HWND window = zivo_test::window_of(*target);

  list_->focus_or_toggle(target->hwnd);
  EXPECT_TRUE(pump_until([&] { return GetForegroundWindow() == window; })) << "not activated";
  // In front: a click minimizes it, and the list says so.
  list_->focus_or_toggle(target->hwnd);
  EXPECT_TRUE(pump_until([&] { return IsIconic(window) != 0; })) << "not minimized";
  EXPECT_TRUE(pump_until([&] {
    const auto listed = child_windows(open, child.id(), 5);
    const auto* again = find_titled(listed, "Zivo Second");
    return again != nullptr && again->is_minimized;
  }));
  // Minimized: restored and brought to the front.
  list_->focus_or_toggle(target->hwnd);
  EXPECT_TRUE(pump_until([&] { return IsIconic(window) == 0 && GetForegroundWindow() == window; }))
      << "not restored";

  ASSERT_TRUE(list_->close(target->hwnd).ok());
  EXPECT_TRUE(pump_until([&] { return IsWindow(window) == 0; })) << "not closed";
  // Only that window went; its siblings stay listed.
  EXPECT_EQ(child_windows(open, child.id(), 4).size(), 4u);

  for (std::int64_t bad : {std::int64_t{0}, target->hwnd, std::int64_t{0x7FFF0001}}) {
    const Status closed = list_->close(bad);
    ASSERT_FALSE(closed.ok()) << bad;
    EXPECT_EQ(closed.error(), "Invalid window handle");
    list_->focus_or_toggle(bad);  // ignored, no crash
  }
}

TEST_F(Win32WindowListTest, PathIconsComeFromFilesShortcutsAndFoldersButNotFromPlaceholders) {
  wchar_t system_folder[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(system_folder, MAX_PATH), 0u);
  const std::string notepad = narrow(system_folder) + "\\notepad.exe";
  ASSERT_NE(GetFileAttributesW(widen(notepad).c_str()), INVALID_FILE_ATTRIBUTES);

  // An executable's own icon resource, at the extraction size.
  const auto from_exe = decode_icon(list_->path_icon(notepad));
  ASSERT_TRUE(from_exe.has_value());
  EXPECT_EQ(from_exe->width, 48);
  EXPECT_EQ(from_exe->height, 48);

  // A folder reports no size; it still has the shell's icon.
  EXPECT_TRUE(decode_icon(list_->path_icon(narrow(system_folder))).has_value());

  const auto folder = test::fresh_folder("zivo-path-icons");
  // A shortcut to the executable: its target's icon.
  const std::wstring link_path = (folder / "Notepad.lnk").wstring();
  {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           reinterpret_cast<void**>(&link))));
    link->SetPath(widen(notepad).c_str());
    IPersistFile* file = nullptr;
    ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
    EXPECT_TRUE(SUCCEEDED(file->Save(link_path.c_str(), TRUE)));
    file->Release();
    link->Release();
  }
  const auto from_link = decode_icon(list_->path_icon(narrow(link_path)));
  ASSERT_TRUE(from_link.has_value());
  EXPECT_EQ(from_link->rgba, from_exe->rgba);

  // Zero-byte files (what app execution aliases are) and the alias folder give nothing.
  test::write_file(folder / "placeholder.exe", "");
  EXPECT_EQ(list_->path_icon((folder / "placeholder.exe").string()), std::nullopt);
  const auto aliases = folder / "Microsoft" / "WindowsApps";
  std::filesystem::create_directories(aliases);
  std::filesystem::copy_file(widen(notepad), aliases / "notepad.exe");
  EXPECT_EQ(list_->path_icon((aliases / "notepad.exe").string()), std::nullopt);
  EXPECT_EQ(list_->path_icon("   "), std::nullopt);
  EXPECT_EQ(list_->path_icon((folder / "missing.exe").string()), std::nullopt);
}

}  // namespace
}  // namespace zivo
