// The shelf's rules: thumbnails, the list of 16 distinct paths, path acceptance and the clipboard

#include "core/common/ascii.h"
// forms of a file list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/shelf/shelf.h"

namespace zivo {
namespace {

// Builds a shelf entry whose name equals its path; other fields keep their defaults.
ShelfFile file(const std::string& path) {
  ShelfFile f;
  f.path = path;
  f.name = path;
  return f;
}

// Reduces a shelf to its paths, so tests can compare order alone.
std::vector<std::string> paths_of(const std::vector<ShelfFile>& shelf) {
  std::vector<std::string> out;
  for (const ShelfFile& f : shelf) out.push_back(f.path);
  return out;
}

// Only png, jpg, jpeg, webp and gif get a type. The size must be between 1 and 300000 bytes
// inclusive: 300001 and 0 both fail. A directory never gets one, whatever its extension.
TEST(ShelfThumbnails, OnlySmallImagesOfKnownTypesGetOne) {
  struct Case {
    std::string ext;
    std::uint64_t size;
    bool is_dir;
    std::optional<std::string_view> type;
  };
  const std::vector<Case> cases = {
      {"png", 250000, false, "image/png"},   {"png", 300000, false, "image/png"},
      {"png", 300001, false, std::nullopt},  {"png", 0, false, std::nullopt},
      {"jpg", 10, false, "image/jpeg"},      {"jpeg", 10, false, "image/jpeg"},
      {"webp", 10, false, "image/webp"},     {"gif", 10, false, "image/gif"},
      {"bmp", 10, false, std::nullopt},      {"png", 10, true, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(thumbnail_media_type(c.ext, c.size, c.is_dir), c.type) << c.ext << c.size;
  EXPECT_EQ(ascii_lowered("JPG"), "jpg");
  // The payload is base64-encoded, so abc becomes YWJj.
  EXPECT_EQ(data_url("image/png", "abc"), "data:image/png;base64,YWJj");
}

TEST(ShelfThumbnails, WebpHeadersGiveTheirPictureSize) {
  // VP8X: canvas 1 + 24-bit values at 24 and 27.
  std::string vp8x = "RIFF" + std::string(4, '\0') + "WEBPVP8X" + std::string(18, '\0');
  // Bytes 24 to 26 and 27 to 29 hold width and height less one as little-endian 24-bit numbers.
  // 0x3F gives 64, and three 0xFF bytes give 2^24. The size is reported as read, without a limit.
  vp8x[24] = static_cast<char>(0x3F);  // width 64
  vp8x[27] = static_cast<char>(0xFF);
  vp8x[28] = static_cast<char>(0xFF);
  vp8x[29] = static_cast<char>(0xFF);  // height 2^24: a bomb
  EXPECT_EQ(webp_dimensions(vp8x), (std::pair<std::uint32_t, std::uint32_t>{64, 1u << 24}));
  // A RIFF header of another form, and a text too short for any header, give nullopt.
  EXPECT_FALSE(webp_dimensions("RIFF" + std::string(4, '\0') + "WAVEfmt " + std::string(20, '\0')));
  EXPECT_FALSE(webp_dimensions("short"));
}

TEST(ShelfList, NewPathsGoToTheFrontRepeatsStayWhereTheyAreAndTheListKeeps16) {
  std::vector<ShelfFile> shelf = merge_shelf({}, {file("/a"), file("/b")});
  // New files go in front in reverse of the given order, so the later /b leads.
  EXPECT_EQ(paths_of(shelf), (std::vector<std::string>{"/b", "/a"}));
  shelf = merge_shelf(shelf, {file("/a"), file("/c")});
  // The repeated /a keeps its place behind /b; only /c is new and goes in front.
  EXPECT_EQ(paths_of(shelf), (std::vector<std::string>{"/c", "/b", "/a"}));

  std::vector<ShelfFile> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back(file("/f" + std::to_string(i)));
  shelf = merge_shelf({}, twenty);
  ASSERT_EQ(shelf.size(), 16u);
  EXPECT_EQ(shelf.front().path, "/f19");
  // Twenty new files leave the newest sixteen, /f19 down to /f4, and /f3 to /f0 are dropped.
  EXPECT_EQ(shelf.back().path, "/f4");

  // Paths already on the shelf and repeats within the input are dropped, keeping first-seen order.
  EXPECT_EQ(new_shelf_paths({file("/a")}, {"/a", "/b", "/b", "/c"}), (std::vector<std::string>{"/b", "/c"}));
}

TEST(ShelfPaths, BlankOrControlCharactersAreRefused) {
  // Rejected: empty, whitespace-only, tab, newline, DEL, and the two-byte UTF-8 next-line
  // character. Inner spaces, backslashes and non-ASCII letters are accepted.
  for (const char* bad : {"", "   ", "/tmp/a\tb", "/tmp/a\nb", "/tmp/\x7f", "/tmp/\xc2\x85x"}) {
    EXPECT_FALSE(is_acceptable_shelf_path(bad)) << bad;
  }
  for (const char* good : {"/tmp/a b.png", "C:\\Users\\Zo\u00eb\\f.txt"}) EXPECT_TRUE(is_acceptable_shelf_path(good));
}

TEST(ShelfClipboardForms, UriListsEscapeAndTheDropFilesBlockHasItsLayout) {
  const std::vector<std::string> paths = {"/tmp/a b.txt", "/tmp/\u00e9#%.png"};
  // Each URI ends in CRLF. Space, '#', '%' and each UTF-8 byte of é are percent-encoded. The GNOME
  // form starts with copy and separates URIs with LF, with no trailing newline.
  EXPECT_EQ(file_uri_list(paths), "file:///tmp/a%20b.txt\r\nfile:///tmp/%C3%A9%23%25.png\r\n");
  EXPECT_EQ(gnome_copied_files(paths), "copy\nfile:///tmp/a%20b.txt\nfile:///tmp/%C3%A9%23%25.png");

  const std::string block = drop_files_block({"C:\\a", "D:\\b\u00e9"});
  // Header: offset 20, point 0,0, fNC 0, fWide 1.
  EXPECT_EQ(block.substr(0, 20), std::string("\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0", 20));
  // Each path is NUL-terminated, and one more NUL closes the list, hence the two zero units at the
  // end.
  const std::u16string list = u"C:\\a" + std::u16string(1, 0) + u"D:\\b\u00e9" + std::u16string(2, 0);
  ASSERT_EQ(block.size(), 20 + list.size() * 2);
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Each UTF-16 code unit is stored low byte first after the 20-byte header.
    EXPECT_EQ(static_cast<unsigned char>(block[20 + 2 * i]) | static_cast<unsigned char>(block[21 + 2 * i]) << 8,
              list[i]);
  }
}

}  // namespace
}  // namespace zivo
