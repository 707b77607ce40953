// The Win32 clipboard adapter: Unicode text both ways, files as CF_HDROP, the sequence number, and
// blocks that are too large, malformed or not text at all.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ports/clipboard.h"

namespace zivo {
namespace {

// Puts `units` (raw, as given) on the clipboard as CF_UNICODETEXT.
void put_raw_text(const std::u16string& units) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, units.size() * sizeof(char16_t));
  std::memcpy(GlobalLock(block), units.data(), units.size() * sizeof(char16_t));
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

TEST(Win32Clipboard, TextGoesOutAndComesBackAndEachWriteIsANewSequenceNumber) {
  auto clipboard = make_system_clipboard();
  const std::uint32_t before = clipboard->sequence_number();
  ASSERT_TRUE(clipboard->write_text("h\xc3\xa9llo \xf0\x9f\x98\x80\nzwei").ok());
  EXPECT_NE(clipboard->sequence_number(), before);
  EXPECT_EQ(clipboard->read_text(), "h\xc3\xa9llo \xf0\x9f\x98\x80\nzwei");
}

TEST(Win32Clipboard, OversizedMalformedAndMissingTextFollowTheBlockRule) {
  auto clipboard = make_system_clipboard();
  put_raw_text(std::u16string(130000, u'a') + u'\0');  // 260,002 bytes
  EXPECT_FALSE(clipboard->read_text());
  put_raw_text(std::u16string{u'o', u'k', static_cast<char16_t>(0xD83D), u'!', u'\0', u'x'});
  EXPECT_EQ(clipboard->read_text(), "ok\xef\xbf\xbd!");
  ASSERT_TRUE(clipboard->write_files({"C:\\windows\\win.ini"}).ok());
  EXPECT_FALSE(clipboard->read_text());  // files are not text
}

TEST(Win32Clipboard, FilesArePastedAsADropList) {
  auto clipboard = make_system_clipboard();
  const std::vector<std::string> paths = {"C:\\windows\\win.ini", "C:\\temp\\caf\xc3\xa9 list.txt"};
  ASSERT_TRUE(clipboard->write_files(paths).ok());
  ASSERT_TRUE(OpenClipboard(nullptr));
  auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
  ASSERT_NE(drop, nullptr);
  ASSERT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
  wchar_t name[MAX_PATH];
  DragQueryFileW(drop, 0, name, MAX_PATH);
  EXPECT_EQ(std::wstring(name), L"C:\\windows\\win.ini");
  DragQueryFileW(drop, 1, name, MAX_PATH);
  EXPECT_EQ(std::wstring(name), L"C:\\temp\\caf\u00e9 list.txt");
  CloseClipboard();
}

}  // namespace
}  // namespace zivo
