// The Linux self-update adapter on copies of real programs in a temporary folder: a verified
// executable replaces the target by a rename, and nothing else is ever put in its place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/updater/updater.h"
#include "ports/self_update.h"
#include "../../support/file_text.h"

namespace zivo {
namespace {

using test::read_file;

// Each test gets its own folder: bin/zivo is the target, a copy of /bin/true with mode 0750, and
// updates/ holds the staged files.
class SelfUpdateLinux : public ::testing::Test {
 protected:
  SelfUpdateLinux() {
    std::random_device random;
    // The random number keeps the folders of concurrent runs apart.
    folder_ = std::filesystem::temp_directory_path() / ("zivo-self-update-" + std::to_string(random()));
    std::filesystem::create_directories(folder_ / "bin");
    std::filesystem::create_directories(folder_ / "updates");
    target_ = folder_ / "bin" / "zivo";
    std::filesystem::copy_file("/bin/true", target_);
    ::chmod(target_.c_str(), 0750);
  }
  ~SelfUpdateLinux() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_, target_;
  // A new adapter is created for each test, so a restart scheduled by one test cannot leak into
  // another.
  std::unique_ptr<SelfUpdate> update_ = make_system_self_update();
};

TEST_F(SelfUpdateLinux, AnExecutableReplacesTheTargetAndIsStartedAfterExit) {
  const auto staged = folder_ / "updates" / "Zivo_new.exe";
  std::filesystem::copy_file("/bin/false", staged);
  ASSERT_TRUE(update_->can_install(UpdateKind::kExecutable, target_));
  // Before any swap, there is no program to restart.
  EXPECT_FALSE(update_->restart_after_exit());
  // The staged file has a .exe name, so its extension is not what decides whether it is accepted.
  ASSERT_TRUE(update_->swap_in(staged, target_, folder_ / "updates"));
  EXPECT_EQ(read_file(target_), read_file("/bin/false"));
  struct stat info {};
  ASSERT_EQ(::stat(target_.c_str(), &info), 0);
  // The new target keeps the target's permission bits, 0750, rather than those of the copied
  // /bin/false.
  EXPECT_EQ(info.st_mode & 0777, 0750u);
  // The staged file is gone afterwards, which fits a move by rename rather than a copy.
  EXPECT_FALSE(std::filesystem::exists(staged));
  EXPECT_EQ(update_->restart_after_exit(), target_);
  // Nothing but the target is left in its folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_ / "bin"), {}), 1);
}

TEST_F(SelfUpdateLinux, AFileThatIsNotAProgramHereIsRefused) {
  const auto staged = folder_ / "updates" / "Zivo_new.exe";
  // The staged bytes are not a program for this system.
  std::ofstream(staged, std::ios::binary) << "MZ\x90 a Windows program";
  EXPECT_EQ(update_->swap_in(staged, target_, folder_ / "updates").error(), not_an_executable_text());
  // After the refusal, the target is unchanged and no restart is scheduled.
  EXPECT_EQ(read_file(target_), read_file("/bin/true"));
  EXPECT_FALSE(update_->restart_after_exit());
}

TEST_F(SelfUpdateLinux, InstallersAndMissingFoldersAreRefusedBeforeAnyDownload) {
  // Both installer kinds are refused with the same text; only a plain executable passes
  // can_install.
  EXPECT_EQ(update_->can_install(UpdateKind::kInstaller, target_).error(), installer_unsupported_text());
  EXPECT_EQ(update_->can_install(UpdateKind::kMsiInstaller, target_).error(), installer_unsupported_text());
  // A target inside a folder that does not exist is reported as not writable.
  EXPECT_EQ(update_->can_install(UpdateKind::kExecutable, folder_ / "gone" / "zivo").error(), not_writable_text());
  // executable() must name a file that exists.
  auto exe = update_->executable();
  ASSERT_TRUE(exe);
  EXPECT_TRUE(std::filesystem::exists(exe.value()));
}

}  // namespace
}  // namespace zivo
