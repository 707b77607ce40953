// Opening a file of the media folder: only a regular file, judged on the handle that was opened.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "ports/folder_file.h"

namespace zivo {
namespace {

namespace fs = std::filesystem;

class FolderFileWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    folder_ = fs::temp_directory_path() / ("zivo-folder-file-" + std::to_string(random()));
    fs::create_directories(folder_ / "sub.png");
    std::ofstream(folder_ / "clip.mp4", std::ios::binary) << "0123456789";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

TEST_F(FolderFileWin32, ARegularFileIsReadByOffsetThroughItsHandle) {
  auto file = open_regular_file_in(folder_, "clip.mp4");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->size(), 10u);
  std::string out;
  ASSERT_TRUE(file->read_at(3, 4, out));
  EXPECT_EQ(out, "3456");
  EXPECT_FALSE(file->read_at(8, 4, out)) << "a short read is a failure";
  // The handle lets the file be replaced while it is open, as a restaged background would be.
  EXPECT_TRUE(MoveFileExW((folder_ / "clip.mp4").c_str(), (folder_ / "old.mp4").c_str(), MOVEFILE_REPLACE_EXISTING));
}

TEST_F(FolderFileWin32, FoldersDevicesAndOtherNamesAreRefused) {
  for (const char* name : {"sub.png", "NUL", "CON", "missing.png", "", ".", "..", "a\\clip.mp4", "C:clip.mp4",
                           "clip.mp4:stream"}) {
    EXPECT_EQ(open_regular_file_in(folder_, name), nullptr) << name;
  }
}

}  // namespace
}  // namespace zivo
