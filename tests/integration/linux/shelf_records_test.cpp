// Shelf records from real files: kinds, sizes, thumbnails for small pictures only, and the dropped
// paths that are skipped (missing, symlink loops, control characters, names that are not UTF-8).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/shelf/shelf_records.h"
#include "core/clipboard/clipboard.h"
#include "core/shelf/shelf.h"

namespace zivo {
namespace {

namespace fs = std::filesystem;

// A PNG signature and header chunk claiming `width` x `height`, padded to `size` bytes.
std::string png(std::uint32_t width, std::uint32_t height, std::size_t size) {
  // Sixteen bytes, the signature and the header chunk's length and type; the explicit length keeps
  // the embedded zero bytes.
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (std::uint32_t v : {width, height}) {
    // Writes each dimension most significant byte first: 64 becomes 00 00 00 40.
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xFF);
  }
  // Nine more header bytes, again given an explicit length because they contain zeros; the string
  // is now 33 bytes long.
  bytes += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
  // Pads with zeros up to size: png(64, 64, 250000) returns 250000 bytes, of which 249967 are
  // padding.
  bytes.resize(size, '\0');
  return bytes;
}

class ShelfRecords : public ::testing::Test {
 protected:
  // Joining the process id and the test name keeps tests and parallel runs out of each other's
  // folders.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zivo-shelf-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // Writes the bytes in binary mode and returns the full path as a string, ready for
  // build_shelf_file.
  std::string put(const std::string& name, const std::string& bytes) {
    const fs::path file = dir_ / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }
  fs::path dir_;
};

TEST_F(ShelfRecords, SmallPicturesGetAThumbnailAndOthersDoNot) {
  struct Case {
    std::string name;
    std::string bytes;
    // The expected start of the preview URL, or nullopt when no thumbnail is expected.
    std::optional<std::string> data_url_start;
  };
  // The same 64x64 picture gets a thumbnail at 250000 bytes but not at 400000, so file size is
  // limited; bomb.png is small on disk but huge in pixels, so the dimensions are checked too;
  // fake.png and image.bmp show that the contents, not only the name, decide.
  const std::vector<Case> cases = {
      {"small.png", png(64, 64, 250000), "data:image/png;base64,iVBORw0KGgo"},
      {"PHOTO.JPG", std::string("\xff\xd8\xff\xc0\0\x11\x08\0\x10\0\x10\x03\x01\x11\0\x02\x11\0\x03\x11\0", 22) +
           std::string(100, '\0'),
       "data:image/jpeg;base64,"},
      {"big.png", png(64, 64, 400000), std::nullopt},
      {"empty.png", "", std::nullopt},
      {"bomb.png", png(100000, 100000, 2000), std::nullopt},  // 10 gigapixels in 2 KB
      {"fake.png", std::string(500, 'x'), std::nullopt},
      {"image.bmp", "BM" + std::string(100, '\0'), std::nullopt},
  };
  for (const Case& c : cases) {
    // The 7 becomes part of the record id, as "sf-7" below shows.
    const auto file = build_shelf_file(put(c.name, c.bytes), 7);
    ASSERT_TRUE(file) << c.name;
    EXPECT_EQ(file->preview_data_url.has_value(), c.data_url_start.has_value()) << c.name;
    // Only the start is compared: the media type and, for the PNG, its first encoded bytes.
    if (c.data_url_start) EXPECT_TRUE(file->preview_data_url->starts_with(*c.data_url_start)) << c.name;
  }
  const auto jpg = build_shelf_file((dir_ / "PHOTO.JPG").string(), 7);
  // The extension is lower-cased from ".JPG", while the name keeps its case.
  EXPECT_EQ(jpg->ext, "jpg");
  EXPECT_EQ(jpg->name, "PHOTO.JPG");
  EXPECT_EQ(jpg->id, "sf-7");
  // 122 bytes are the 22 header bytes plus the 100 zero bytes.
  EXPECT_EQ(jpg->size_bytes, 122u);
}

TEST_F(ShelfRecords, AFolderHasNoSizeAndNoThumbnail) {
  // The folder's name ends in .png, yet it is still reported as a folder, without size or
  // thumbnail.
  fs::create_directories(dir_ / "pics.png");
  const auto folder = build_shelf_file((dir_ / "pics.png").string(), 1);
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->is_dir);
  EXPECT_EQ(folder->size_bytes, 0u);
  EXPECT_FALSE(folder->preview_data_url);
}

TEST_F(ShelfRecords, UnreadableOrOddPathsAreSkipped) {
  // The two links point at each other, so resolving loop_a never reaches a file.
  fs::create_symlink(dir_ / "loop_b", dir_ / "loop_a");
  fs::create_symlink(dir_ / "loop_a", dir_ / "loop_b");
  const std::string with_newline = put("two\nlines.txt", "x");
  // The file is created under a name whose bytes are not valid UTF-8.
  const std::string not_utf8 = put("caf\xe9.txt", "x");
  // Each path is refused: a missing file, a symlink loop, a name with a newline, a name with a
  // replacement character that matches no file, and a string of blanks.
  for (const std::string& path : {(dir_ / "missing.txt").string(), (dir_ / "loop_a").string(), with_newline,
                                  std::string("caf\xef\xbf\xbd.txt"), std::string("   ")}) {
    EXPECT_FALSE(build_shelf_file(path, 1)) << path;
  }
  // The host hands names that are not UTF-8 over with U+FFFD in them: such a path names no file.
  EXPECT_FALSE(build_shelf_file(valid_utf8(not_utf8), 1));
}

}  // namespace
}  // namespace zivo
