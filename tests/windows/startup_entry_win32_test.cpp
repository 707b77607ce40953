/*
 * Tests the registry-backed startup entry against a scratch key under HKCU. The key is made per
 * test and deleted after it. Each entry is given an injected resolver for its executable path, so
 * tests choose the path it writes. `stored()` and `write_raw()` read and write the value named
 * Zivo directly, to check the exact type, byte length and text the entry produces or accepts.
 */
#include "platform/windows/startup_entry_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows_test_support.h"

namespace zivo {
namespace {

// A scratch key under HKCU per test, so the real Run key is never touched.
class StartupEntryTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrently running test processes from sharing one scratch key.
    key_path_ = L"Software\\ZivoTests\\Run-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key_path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                              nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CURRENT_USER, key_path_.c_str());
  }

  // The resolver lambda captures the path by value, so it answers the same path on every call,
  // whatever the test passes in.
  std::unique_ptr<StartupEntry> entry_for(std::wstring executable) {
    return make_registry_startup_entry(key_path_, [executable]() -> Result<std::wstring> { return executable; });
  }

  // The stored value's type, byte size and text; type 0 when it is missing.
  struct Stored {
    DWORD type = 0;
    DWORD bytes = 0;
    std::wstring text;
  };
  // Two queries: the first gets the type and byte size, the second the data. The buffer is
  // zero-filled and one wchar_t longer than needed, so the text still ends even if the stored
  // bytes have no NUL. For example, 3 bytes give 3/2+1 = 2 wide chars. A failed first query
  // returns the default, type 0.
  Stored stored() {
    Stored out;
    if (RegQueryValueExW(key_, L"Zivo", nullptr, &out.type, nullptr, &out.bytes) != ERROR_SUCCESS) return {};
    std::vector<wchar_t> data(out.bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = out.bytes;
    RegQueryValueExW(key_, L"Zivo", nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size);
    out.text.assign(data.data());
    return out;
  }

  // Writes exactly the given bytes as REG_SZ, so tests can store values that have odd lengths or
  // lack a terminator.
  void write_raw(const BYTE* data, DWORD bytes) {
    ASSERT_EQ(RegSetValueExW(key_, L"Zivo", 0, REG_SZ, data, bytes), ERROR_SUCCESS);
  }

  std::wstring key_path_;
  HKEY key_ = nullptr;
};

TEST_F(StartupEntryTest, EnablingStoresTheQuotedPathAsAStringWithItsNulThenDisablingRemovesIt) {
  auto entry = entry_for(L"C:\\Program Files\\Zivo\\zivo.exe");
  EXPECT_FALSE(entry->is_enabled());

  Result<bool> on = entry->set_enabled(true);
  ASSERT_TRUE(on.ok()) << on.error();
  EXPECT_TRUE(on.value());
  const Stored value = stored();
  EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(value.text, L"\"C:\\Program Files\\Zivo\\zivo.exe\"");
  // UTF-16 takes two bytes per character plus the terminating NUL. The 30-character path plus two
  // quotes is 32 characters, so (32 + 1) × 2 = 66 bytes.
  EXPECT_EQ(value.bytes, 2 * (value.text.size() + 1));
  EXPECT_TRUE(entry->is_enabled());

  Result<bool> off = entry->set_enabled(false);
  ASSERT_TRUE(off.ok()) << off.error();
  EXPECT_FALSE(off.value());
  EXPECT_EQ(stored().type, 0u);
  EXPECT_FALSE(entry->is_enabled());
}

// Removing an absent value counts as success, with the resulting state false.
TEST_F(StartupEntryTest, DisablingWhenNoEntryExistsAnswersFalseWithoutAnError) {
  Result<bool> off = entry_for(L"C:\\zivo.exe")->set_enabled(false);
  ASSERT_TRUE(off.ok()) << off.error();
  EXPECT_FALSE(off.value());
}

// Surrounding spaces, tabs and empty quote pairs are stripped, while a space inside the path is
// kept and covered by the one pair of quotes.
TEST_F(StartupEntryTest, APathWithQuotesOrSpacesAroundItIsStoredWithExactlyOnePairOfQuotes) {
  const struct {
    const wchar_t* path;
    const wchar_t* stored;
  } cases[] = {
      {L"\"C:\\Apps\\Zivo\\zivo.exe\"", L"\"C:\\Apps\\Zivo\\zivo.exe\""},
      {L"  C:\\Apps\\Zivo\\zivo.exe \t", L"\"C:\\Apps\\Zivo\\zivo.exe\""},
      {L" \"\" C:\\My Apps\\zivo.exe \"\" ", L"\"C:\\My Apps\\zivo.exe\""},
  };
  // Cases run without disabling in between; each enable overwrites the same value name.
  for (const auto& c : cases) {
    ASSERT_TRUE(entry_for(c.path)->set_enabled(true).ok());
    EXPECT_EQ(stored().text, c.stored) << "for " << testing::PrintToString(std::wstring(c.path));
  }
}

// Two bytes, the NUL alone, read as off. Three bytes, even an odd length, read as on.
TEST_F(StartupEntryTest, AValueShorterThanThreeBytesReadsAsOff) {
  auto entry = entry_for(L"C:\\zivo.exe");
  const wchar_t empty[] = L"";
  write_raw(reinterpret_cast<const BYTE*>(empty), sizeof empty);  // 2 bytes, the NUL alone
  EXPECT_FALSE(entry->is_enabled());
  const BYTE three[] = {'a', 0, 0};
  write_raw(three, sizeof three);
  EXPECT_TRUE(entry->is_enabled());
}

// The entry opens the subkey rather than creating it, so writing fails with Win32 error 2, file
// not found, while reading just reports off.
TEST_F(StartupEntryTest, AMissingKeyReadsAsOffAndWritingNamesTheOpenFailureWithItsCode) {
  auto entry = make_registry_startup_entry(key_path_ + L"\\missing",
                                           []() -> Result<std::wstring> { return std::wstring(L"C:\\zivo.exe"); });
  EXPECT_FALSE(entry->is_enabled());
  Result<bool> on = entry->set_enabled(true);
  ASSERT_FALSE(on.ok());
  EXPECT_EQ(on.error(), "Failed to open Windows Run registry key (code 2)");
}

// The resolver's message is kept after a fixed prefix, and the failure happens before any value is
// written.
TEST_F(StartupEntryTest, AnExecutablePathThatCannotBeFoundIsReportedAndNothingIsWritten) {
  auto entry = make_registry_startup_entry(key_path_, []() -> Result<std::wstring> { return fail("no module"); });
  Result<bool> on = entry->set_enabled(true);
  ASSERT_FALSE(on.ok());
  EXPECT_EQ(on.error(), "Failed to resolve Zivo executable path: no module");
  EXPECT_EQ(stored().type, 0u);
}

// Without an injected resolver, the path is that of the running test executable, quoted.
TEST_F(StartupEntryTest, TheDefaultPathIsTheRunningExecutable) {
  auto entry = make_registry_startup_entry(key_path_);
  ASSERT_TRUE(entry->set_enabled(true).ok());
  EXPECT_EQ(stored().text, L"\"" + zivo_test::own_executable() + L"\"");
}

}  // namespace
}  // namespace zivo
