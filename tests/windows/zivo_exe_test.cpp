// zivo.exe as the build made it: a GUI program, so no console window opens with it, carrying its
// icon (resource 1, the window and tray icon) in every size Windows asks for, 16 to 256 pixels.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/windows/wide.h"

namespace zivo {
namespace {

#pragma pack(push, 2)
struct IconGroupEntry {  // GRPICONDIRENTRY
  BYTE width, height, colors, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
struct IconGroupHeader {  // GRPICONDIR without its entries
  WORD reserved, type, count;
};
#pragma pack(pop)

const std::wstring kExe = widen(ZIVO_EXE_PATH);

TEST(ZivoExecutable, IsAGuiProgram) {
  std::ifstream file(std::filesystem::path(kExe), std::ios::binary);
  ASSERT_TRUE(file) << ZIVO_EXE_PATH;
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  ASSERT_GE(bytes.size(), sizeof(IMAGE_DOS_HEADER));
  IMAGE_DOS_HEADER dos{};
  std::memcpy(&dos, bytes.data(), sizeof dos);
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  ASSERT_GE(bytes.size(), static_cast<std::size_t>(dos.e_lfanew) + sizeof(IMAGE_NT_HEADERS64));
  IMAGE_NT_HEADERS64 nt{};
  std::memcpy(&nt, bytes.data() + dos.e_lfanew, sizeof nt);
  ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
  // What `objdump -p` prints as "Subsystem 00000002".
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

TEST(ZivoExecutable, CarriesItsIconFromSixteenTo256Pixels) {
  HMODULE module = LoadLibraryExW(kExe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr) << ZIVO_EXE_PATH << " (code " << GetLastError() << ")";
  HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr) << "no icon resource 1";
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
  ASSERT_NE(data, nullptr);
  IconGroupHeader header{};
  std::memcpy(&header, data, sizeof header);
  ASSERT_GE(SizeofResource(module, group), sizeof header + header.count * sizeof(IconGroupEntry));
  std::set<int> sizes;
  for (WORD i = 0; i < header.count; ++i) {
    IconGroupEntry entry{};
    std::memcpy(&entry, data + sizeof header + i * sizeof entry, sizeof entry);
    EXPECT_EQ(entry.width, entry.height);
    sizes.insert(entry.width == 0 ? 256 : entry.width);  // 0 stands for 256
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64, 128, 256}));

  // The tray asks for the small size; the window for the large one.
  for (const int size : {16, 32}) {
    HANDLE icon = LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0);
    EXPECT_NE(icon, nullptr) << size;
    if (icon != nullptr) DestroyIcon(static_cast<HICON>(icon));
  }
  FreeLibrary(module);
}

}  // namespace
}  // namespace zivo
