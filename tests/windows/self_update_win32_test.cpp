// The Windows swap: a verified executable is moved over the (exited) program by the batch script
// and started; the script removes itself. Runs a stand-in program under Wine, never Zivo itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "core/updater/updater.h"
#include "ports/self_update.h"
#include "../support/file_text.h"

namespace zivo {
namespace {

using test::read_file;

class SelfUpdateWin32 : public ::testing::Test {
 protected:
  SelfUpdateWin32() {
    std::random_device random;
    folder_ = std::filesystem::temp_directory_path() / ("zivo-swap-" + std::to_string(random()));
    std::filesystem::create_directories(folder_ / "app");
    std::filesystem::create_directories(folder_ / "updates");
  }
  ~SelfUpdateWin32() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::filesystem::path folder_;
};

TEST_F(SelfUpdateWin32, TheScriptSwapsTheStagedProgramInAfterExitAndStartsIt) {
  const std::filesystem::path marker = ZIVO_UPDATE_MARKER_EXE;
  const auto target = folder_ / "app" / "Zivo.exe";
  const auto staged = folder_ / "updates" / "Zivo_new.exe";
  const auto helper = folder_ / "app" / "helper.exe";
  std::filesystem::copy_file(marker, target);
  std::filesystem::copy_file(marker, helper);
  std::filesystem::copy_file(marker, staged);
  std::ofstream(staged, std::ios::binary | std::ios::app) << "-- the new build --";
  const std::string expected = read_file(staged);

  std::wstring command = L"\"" + helper.wstring() + L"\" swap \"" + staged.wstring() + L"\" \"" + target.wstring() +
                         L"\" \"" + (folder_ / "updates").wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  WaitForSingleObject(process.hProcess, 30000);
  DWORD code = 99;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  ASSERT_EQ(code, 0u);

  const auto ran = std::filesystem::path(target.wstring() + L".ran");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(ran) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(std::filesystem::exists(ran)) << "the swapped-in program never started";
  EXPECT_EQ(read_file(target), expected);
  EXPECT_FALSE(std::filesystem::exists(staged));
  while (std::filesystem::exists(folder_ / "updates" / "apply_update.cmd") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "updates" / "apply_update.cmd"));
}

TEST_F(SelfUpdateWin32, ADownloadThatIsNotAWindowsProgramIsNeverSwappedIn) {
  const auto staged = folder_ / "updates" / "Zivo_new.exe";
  std::ofstream(staged, std::ios::binary) << "\x7f" "ELF not for Windows";
  auto update = make_system_self_update();
  EXPECT_EQ(update->swap_in(staged, folder_ / "app" / "Zivo.exe", folder_ / "updates").error(), not_an_executable_text());
  EXPECT_FALSE(std::filesystem::exists(folder_ / "updates" / "apply_update.cmd"));
}

}  // namespace
}  // namespace zivo
