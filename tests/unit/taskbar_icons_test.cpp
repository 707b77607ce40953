/*
 * Tests for the icon code that turns program icons into PNG data URLs. The PNG writer is checked
 * byte for byte and against the stb_image decoder. Other tests cover size and alpha rules for
 * icons read as color or monochrome images, parsing of packed ARGB icon lists, a bounded cache
 * keyed by normalized path, path expansion and lookup skip rules, and matching a running program
 * to a desktop entry. Each test feeds plain values to one free function or a fresh object, so no
 * test depends on another's state.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/base64.h"
#include "core/icons/app_icons.h"
#include "core/icons/argb_icons.h"
#include "core/icons/icon_cache.h"
#include "core/icons/icon_paths.h"
#include "core/icons/png_icon.h"

namespace zivo {
namespace {

// Builds width x height pixels in B, G, R, A order, with each channel following a different
// formula of x and y, so a swapped channel or a shifted row shows up as a mismatch. The uint8
// casts wrap: x = 40 gives blue 280 mod 256 = 24. Alpha 255 - x runs down to 0 on a 256-wide
// image, so transparent pixels are covered too.
std::vector<std::uint8_t> pattern_bgra(int width, int height) {
  std::vector<std::uint8_t> bgra;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bgra.push_back(static_cast<std::uint8_t>(x * 7));
      bgra.push_back(static_cast<std::uint8_t>(y * 13));
      bgra.push_back(static_cast<std::uint8_t>(x + y));
      bgra.push_back(static_cast<std::uint8_t>(255 - x));
    }
  }
  return bgra;
}

// Reads four bytes at the given offset as a big-endian unsigned number, the order PNG uses for
// chunk lengths and CRCs. Each char goes through uint8_t first so bytes above 0x7F do not
// sign-extend into the high bits.
std::uint32_t be32(const std::string& bytes, std::size_t at) {
  return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

// Each checksum is compared with the fixed value its algorithm yields for a standard sample
// string.
TEST(PngIcon, ChecksumsMatchTheirPublishedCheckValues) {
  EXPECT_EQ(png_crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(adler32("Wikipedia"), 0x11E60398u);
}

// stb_image decodes what we wrote; every pixel comes back as R, G, B, A of the B, G, R, A input.
TEST(PngIcon, ARealDecoderReadsBackEveryPixel) {
  // 256 x 256 needs several stored blocks (257 KB of raw rows).
  for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {16, 16}, {64, 64}, {33, 5}, {256, 256}}) {
    const auto bgra = pattern_bgra(w, h);
    const auto png = png_from_bgra(w, h, bgra);
    ASSERT_TRUE(png.has_value());
    int dw = 0, dh = 0, channels = 0;
    // Asking for 4 channels makes stb return RGBA in a buffer the test must free with
    // stbi_image_free. The channels output still reports what the file itself declares, which must
    // be 4 for an RGBA PNG.
    stbi_uc* decoded = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png->data()),
                                             static_cast<int>(png->size()), &dw, &dh, &channels, 4);
    ASSERT_NE(decoded, nullptr) << w << "x" << h << ": " << stbi_failure_reason();
    EXPECT_EQ(dw, w);
    EXPECT_EQ(dh, h);
    EXPECT_EQ(channels, 4);
    std::size_t mismatches = 0;
    // Walks both buffers in 4-byte steps. Decoded byte 0 (red) must equal input byte 2, and
    // decoded byte 2 (blue) must equal input byte 0, while green and alpha keep their places.
    for (std::size_t i = 0; i < bgra.size(); i += 4) {
      if (decoded[i] != bgra[i + 2] || decoded[i + 1] != bgra[i + 1] || decoded[i + 2] != bgra[i] ||
          decoded[i + 3] != bgra[i + 3]) {
        ++mismatches;
      }
    }
    stbi_image_free(decoded);
    EXPECT_EQ(mismatches, 0u) << w << "x" << h;
  }
}

// The byte layout a strict reader checks and stb does not: stored blocks, chunk CRCs, Adler-32.
TEST(PngIcon, FileIsLaidOutByteForByte) {
  // Width 2, height 1, with the eight bytes giving B, G, R, A for each of the two pixels.
  const auto png = png_from_bgra(2, 1, {1, 2, 3, 4, 5, 6, 7, 8}).value();
  // A PNG row starts with filter byte 0 and then holds R, G, B, A, so this 2-pixel row is 1 + 8 =
  // 9 bytes.
  const std::string raw = std::string("\0", 1) + "\x03\x02\x01\x04\x07\x06\x05\x08";
  // The IDAT payload is a zlib stream: a two-byte header, one stored block, then the Adler-32 of
  // the uncompressed row bytes, most significant byte first.
  std::string expected_idat = "\x78\x01";
  // A stored-block header is the final-block flag, then the length 9 and its ones' complement,
  // each as two little-endian bytes, followed by the 9 row bytes unchanged.
  expected_idat += std::string("\x01\x09\x00\xF6\xFF", 5) + raw;
  const std::uint32_t adler = adler32(raw);
  for (int shift : {24, 16, 8, 0}) expected_idat.push_back(static_cast<char>(adler >> shift));

  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // Offsets follow the chunk layout: 8 signature bytes, then each chunk is a 4-byte length, a
  // 4-byte type, the data and a 4-byte CRC. IHDR's data sits at 16..28 and its CRC at 29.
  EXPECT_EQ(be32(png, 8), 13u);
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  // IHDR data: width 2 and height 1 as big-endian 32-bit values, bit depth 8, color type 6 (RGBA),
  // then compression, filter and interlace method 0.
  EXPECT_EQ(png.substr(16, 13), std::string("\0\0\0\x02\0\0\0\x01\x08\x06\0\0\0", 13));
  // The CRC covers the chunk type and data but not the length field, which is 4 + 13 = 17 bytes
  // starting at offset 12.
  EXPECT_EQ(be32(png, 29), png_crc32(png.substr(12, 17)));
  // IDAT begins right after IHDR's CRC, at 29 + 4 = 33, with its type at 37 and its data at 41.
  EXPECT_EQ(be32(png, 33), expected_idat.size());
  EXPECT_EQ(png.substr(37, 4), "IDAT");
  EXPECT_EQ(png.substr(41, expected_idat.size()), expected_idat);
  // Skipping the IDAT data and its 4-byte CRC leaves exactly the 12-byte IEND chunk with zero
  // length, so nothing may follow it.
  const std::size_t iend = 41 + expected_idat.size() + 4;
  EXPECT_EQ(png.substr(iend), std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
  // The data URL is the fixed PNG prefix followed by the Base64 of the whole file.
  EXPECT_EQ(png_data_url(png), "data:image/png;base64," + base64_encode(png));
}

TEST(PngIcon, RefusesSizesThatDoNotMatchThePixels) {
  // Zero or negative sizes, and a buffer that is not width x height x 4 bytes (12 instead of 16
  // for 2 x 2), give no PNG at all.
  EXPECT_FALSE(png_from_bgra(0, 1, {}).has_value());
  EXPECT_FALSE(png_from_bgra(2, 2, std::vector<std::uint8_t>(12)).has_value());
  EXPECT_FALSE(png_from_bgra(-1, -1, std::vector<std::uint8_t>(4)).has_value());
}

TEST(PngIcon, ReadSizeIsCappedDefaultedAndHalvedForMonochromeMasks) {
  struct Case {
    int w, h;
    bool color;
    IconSize expected;
  };
  // A color icon over 64 is capped to 64 per side, and a side of zero or below becomes 32 on its
  // own. A monochrome icon's height is halved and then held within 1..64, so 400 / 2 = 200 becomes
  // 64.
  for (const Case& c : std::vector<Case>{{16, 16, true, {16, 16}},
                                         {256, 256, true, {64, 64}},
                                         {0, 0, true, {32, 32}},
                                         {-5, 48, true, {32, 48}},
                                         {32, 64, false, {32, 32}},   // two stacked images
                                         {32, 1, false, {32, 1}},     // never below 1
                                         {32, 400, false, {32, 64}}}) {
    EXPECT_EQ(icon_read_size(c.w, c.h, c.color), c.expected) << c.w << "x" << c.h << " " << c.color;
  }
}

TEST(PngIcon, AlphaComesFromTheMaskOnlyWhenNoPixelHasAny) {
  std::vector<std::uint8_t> clear = {10, 20, 30, 0, 40, 50, 60, 0};
  const std::vector<std::uint8_t> mask = {0, 0, 0, 0, 255, 255, 255, 0};
  // Every alpha here is 0, so alpha is rebuilt from the mask. The pixel under a black mask becomes
  // 255, the one under a white mask stays 0, and the color bytes are untouched.
  repair_icon_alpha(clear, &mask);
  EXPECT_EQ(clear, (std::vector<std::uint8_t>{10, 20, 30, 255, 40, 50, 60, 0}));

  std::vector<std::uint8_t> has_alpha = {10, 20, 30, 0, 40, 50, 60, 7};
  // One nonzero alpha (7) means the image carries its own alpha, so the mask is ignored and both
  // alphas stay as they were.
  repair_icon_alpha(has_alpha, &mask);
  EXPECT_EQ(has_alpha[3], 0);
  EXPECT_EQ(has_alpha[7], 7);
}

TEST(ArgbIcons, ReadsImagesUntilTheFirstBrokenHeader) {
  // The data is a run of records, each a width, a height, then width x height ARGB values. Here a
  // 1 x 1 image is followed by a 2 x 2 one whose last pixel is 4.
  std::vector<std::uint32_t> data = {1, 1, 0xFF112233, 2, 2, 1, 2, 3, 4};
  auto images = argb_images(data);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[1].width, 2);
  EXPECT_EQ(images[1].pixels[3], 4u);

  // Every list below breaks at its first header, so the result is empty rather than holding a
  // partial image.
  for (const std::vector<std::uint32_t>& broken : std::vector<std::vector<std::uint32_t>>{
           {0, 0},                          // zero size
           {3, 3, 1, 2},                    // shorter than it says
           {0xFFFFFFFF, 0xFFFFFFFF, 1},     // absurd: the count would overflow
           {5000, 1},                       // wider than any icon
           {7}}) {                          // half a header
    EXPECT_TRUE(argb_images(broken).empty());
  }
}

TEST(ArgbIcons, PrefersTheSmallestImageThatIsBigEnough) {
  std::vector<std::uint32_t> data;
  // Four square images 16, 128, 48 and 32 wide, each filled with a value that encodes its side.
  // Since 32 is not big enough and 48 is, 48 is chosen over 128, even though 128 comes earlier.
  for (int side : {16, 128, 48, 32}) {
    data.push_back(side);
    data.push_back(side);
    data.insert(data.end(), static_cast<std::size_t>(side * side), 0xFF000000u | side);
  }
  EXPECT_EQ(best_argb_image(argb_images(data))->width, 48);
  std::vector<std::uint32_t> only_small;
  // When no image is big enough, the largest one (32) is chosen. An empty list gives no image.
  for (int side : {16, 32}) {
    only_small.push_back(side);
    only_small.push_back(side);
    only_small.insert(only_small.end(), static_cast<std::size_t>(side * side), 0u);
  }
  EXPECT_EQ(best_argb_image(argb_images(only_small))->width, 32);
  EXPECT_FALSE(best_argb_image({}).has_value());
}

TEST(ArgbIcons, LargeImagesAreScaledToTheEncoderLimitKeepingTheirShape) {
  // A 256 x 128 image is scaled by 64 / 256 on both sides to 64 x 32, keeping its 2:1 shape. ARGB
  // 0x80FF0000 (alpha 0x80, red 0xFF) comes out as the B, G, R, A bytes 00 00 FF 80, and a uniform
  // fill means scaling cannot change it.
  std::vector<std::uint32_t> pixels(256 * 128, 0x80FF0000u);
  const auto icon = argb_to_bgra_icon(ArgbImage{256, 128, pixels});
  EXPECT_EQ(icon.width, 64);
  EXPECT_EQ(icon.height, 32);
  ASSERT_EQ(icon.bgra.size(), 64u * 32 * 4);
  EXPECT_EQ((std::vector<std::uint8_t>(icon.bgra.begin(), icon.bgra.begin() + 4)),
            (std::vector<std::uint8_t>{0x00, 0x00, 0xFF, 0x80}));
}

TEST(IconCache, KeysIgnoreCaseAndSurroundingSpace) {
  // Leading and trailing spaces and tabs are dropped and the rest is lowercased, so paths that
  // differ only in case share one entry. All-blank input gives the empty key.
  EXPECT_EQ(icon_cache_key("  C:\\Program Files\\App.EXE \t"), "c:\\program files\\app.exe");
  EXPECT_EQ(icon_cache_key("   "), "");
}

TEST(IconCache, TheNinetySeventhKeyFirstEvictsHalf) {
  IconCache cache;
  // Fills the cache with 96 distinct keys, the most it holds before evicting.
  for (int i = 0; i < 96; ++i) cache.insert("k" + std::to_string(i), "v");
  EXPECT_EQ(cache.size(), 96u);
  cache.insert("k5", "again");  // a known key replaces, nothing is evicted
  EXPECT_EQ(cache.size(), 96u);
  // A 97th distinct key drops 48 entries before it is stored, so 96 - 48 + 1 = 49 remain and the
  // new key is still found.
  cache.insert("new", "v");
  EXPECT_EQ(cache.size(), 49u);
  EXPECT_EQ(cache.find("new"), "v");
}

TEST(IconPaths, ExpandsTheFirstReferenceOfEachKnownFolderIgnoringCase) {
  // The lookup answers only these exact spellings. The cases below therefore show that a reference
  // is matched to a known name ignoring case, and that the known spelling is what gets looked up.
  const EnvironmentLookup environment = [](std::string_view name) -> std::optional<std::string> {
    if (name == "WINDIR") return "C:\\Windows";
    if (name == "ProgramFiles(x86)") return "C:\\PF86";
    if (name == "LOCALAPPDATA") return "C:\\Users\\ann\\AppData\\Local";
    return std::nullopt;
  };
  struct Case {
    const char* path;
    const char* expected;
  };
  // The last case has a bare name and a single percent sign, and neither counts as a reference.
  for (const Case& c : std::vector<Case>{
           {"%windir%\\system32\\shell32.dll", "C:\\Windows\\system32\\shell32.dll"},
           {"%ProgramFiles(X86)%\\app\\a.ico", "C:\\PF86\\app\\a.ico"},
           // only the first reference of a name; a name that is not set stays as written
           {"%WINDIR%\\%WINDIR%", "C:\\Windows\\%WINDIR%"},
           {"%APPDATA%\\x.ico", "%APPDATA%\\x.ico"},
           // %ProgramFiles% is looked for before %ProgramFiles(x86)% and is not part of it
           {"%ProgramFiles%\\x", "%ProgramFiles%\\x"},
           {"%LocalAppData%\\%SystemRoot%\\y", "C:\\Users\\ann\\AppData\\Local\\%SystemRoot%\\y"},
           {"%USERPROFILE%\\z", "%USERPROFILE%\\z"},
           {"WINDIR\\%WINDIR", "WINDIR\\%WINDIR"}}) {
    EXPECT_EQ(expand_icon_location(c.path, environment), c.expected) << c.path;
  }
}

TEST(IconPaths, ClassicLimitCountsUtf16UnitsAndTheNul) {
  // The limit is 260 UTF-16 units with the terminating NUL counted: 259 characters plus NUL fit,
  // while 260 plus NUL do not.
  EXPECT_TRUE(fits_classic_path_limit(std::string(259, 'a')));
  EXPECT_FALSE(fits_classic_path_limit(std::string(260, 'a')));
  // "é" is two UTF-8 bytes but one UTF-16 unit; U+1F600 is four bytes and two units.
  std::string accented;
  // 259 two-byte characters are 518 bytes but only 259 units, so the count must be in UTF-16
  // units, not bytes.
  for (int i = 0; i < 259; ++i) accented += "\xC3\xA9";
  EXPECT_TRUE(fits_classic_path_limit(accented));
  std::string emoji;
  // 129 emoji are 258 units. With one more ASCII unit and the NUL that is exactly 260; with two it
  // is 261.
  for (int i = 0; i < 129; ++i) emoji += "\xF0\x9F\x98\x80";
  EXPECT_TRUE(fits_classic_path_limit(emoji + "a"));
  EXPECT_FALSE(fits_classic_path_limit(emoji + "ab"));
}

TEST(IconPaths, AliasesAndEmptyFilesAreNotLookedUp) {
  struct Case {
    const char* key;
    std::optional<std::uintmax_t> size;
    bool folder;
    bool skipped;
  };
  // Arguments are the cache key, the file size when it could be read, and whether the path is a
  // folder. A file known to be empty, or one under the WindowsApps folder, is skipped. An unknown
  // size or a folder is still looked up.
  for (const Case& c : std::vector<Case>{
           {"c:\\users\\ann\\appdata\\local\\microsoft\\windowsapps\\wt.exe", 12, false, true},
           {"c:\\tools\\empty.exe", 0, false, true},
           {"c:\\tools\\app.exe", 4096, false, false},
           {"c:\\tools\\unreadable.exe", std::nullopt, false, false},
           {"c:\\users\\ann\\documents", 0, true, false},  // folders report no size
           {"c:\\microsoft\\windowsapps", 0, true, false}}) {  // the folder itself, no separator after
    EXPECT_EQ(skip_icon_lookup(c.key, c.size, c.folder), c.skipped) << c.key;
  }
  // This path keeps its capitals and is still an alias, so the check ignores case.
  EXPECT_TRUE(is_app_alias_path("C:\\Users\\Ann\\AppData\\Local\\Microsoft\\WindowsApps\\wt.exe"));
  // A shortcut key must end in .lnk, and the extension in the middle of a name does not count.
  EXPECT_TRUE(is_shortcut_key("c:\\start menu\\app.lnk"));
  EXPECT_FALSE(is_shortcut_key("c:\\app.lnk.exe"));
}

TEST(AppIcons, ExecLinesNameTheirProgram) {
  // Field codes and arguments after the program are dropped and only the last path part is kept.
  // Quotes and a backslash-escaped space keep a name with spaces whole. An env prefix is skipped
  // along with its VAR=value assignments and the -u option's argument.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"gimp-2.10 %U", "gimp-2.10"},
      {"/usr/bin/firefox-esr %u", "firefox-esr"},
      {"\"/opt/My App/bin/my app\" --new", "my app"},
      {"env GDK_BACKEND=x11 -u FOO /usr/bin/code --unity", "code"},
      {"my\\ tool -x", "my tool"},
      {"   ", ""},
  };
  for (const auto& [exec, name] : cases) EXPECT_EQ(exec_program_name(exec), name) << exec;
}

TEST(AppIcons, WindowClassBeatsIdWhichBeatsTheExecutable) {
  // Each entry carries, in order, a file name, a window class, an Exec line, a TryExec path and an
  // icon name.
  const std::vector<DesktopEntryFacts> entries = {
      {"by-exe.desktop", "", "probe-app %U", "", "exe-icon"},
      {"org.example.Probe.desktop", "", "other", "", "id-icon"},
      {"by-class.desktop", "ProbeWindow", "something-else", "", "class-icon"},
      {"no-icon.desktop", "ProbeWindow", "probe-app", "", ""},
      {"python-tool.desktop", "", "python3 /usr/share/tool/tool.py", "", "python-icon"},
      {"absolute.desktop", "", "/opt/other/probe-app", "", "absolute-icon"},
      {"tryexec.desktop", "", "launcher.sh", "/usr/bin/viewer", "tryexec-icon"},
  };
  struct Case {
    AppIdentity who;
    std::optional<std::size_t> entry;
  };
  // Each identity holds an id, a window class and an executable path. The expected value is the
  // index of the winning entry, or none.
  const std::vector<Case> cases = {
      {{"probe", "ProbeWindow", "/usr/bin/probe-app"}, 2},  // StartupWMClass, though an earlier entry runs it
      {{"probe", "probe", "/usr/bin/probe-app"}, 1},        // id's last dotted part, any case
      {{"x", "X", "/usr/bin/probe-app"}, 0},
      {{"x", "X", "/opt/other/probe-app"}, 0},              // a plain Exec name matches any folder
      {{"x", "X", "/usr/bin/python3"}, std::nullopt},       // an interpreter says nothing
      {{"x", "X", "/usr/bin/viewer"}, 6},
      {{"x", "X", ""}, std::nullopt},
      {{"", "", "/usr/bin/unknown"}, std::nullopt},
  };
  // Entry 2 wins by class over entry 0, which runs the same program. Entry 1 wins by its id's last
  // part over entry 0. Entry 0's plain Exec name matches from /usr/bin and /opt/other, beating the
  // later entry 5. Only entry 6's TryExec matches /usr/bin/viewer.
  for (const auto& c : cases) {
    EXPECT_EQ(best_desktop_entry(entries, c.who), c.entry) << c.who.wm_class << " " << c.who.exe_path;
  }
  // An absolute Exec must name this very executable.
  EXPECT_EQ(best_desktop_entry({entries[5]}, {"", "", "/usr/bin/probe-app"}), std::nullopt);
  // Given the exact path that entry 5 names, the entry is found, at index 0 of the one-entry list.
  EXPECT_EQ(best_desktop_entry({entries[5]}, {"", "", "/opt/other/probe-app"}), 0u);
}

TEST(AppIcons, LoadedRowsBecomeCappedBgraWithOpaqueRgb) {
  // 2 x 2 RGB with a padded stride: red, green / blue, white.
  const std::vector<std::uint8_t> rgb = {255, 0, 0, 0, 255, 0, 9, 9, 0, 0, 255, 255, 255, 255};
  // Arguments are width, height, stride in bytes, channels per pixel, then the buffer and its
  // size. With 3 channels each row uses 6 of its 8 bytes and the two 9s are padding. The last row
  // needs only its 6 bytes, giving 8 + 6 = 14.
  const auto icon = rgba_rows_to_icon(2, 2, 8, 3, rgb.data(), rgb.size());
  ASSERT_TRUE(icon.has_value());
  // RGB is rewritten as B, G, R with alpha 255, so red 255, 0, 0 becomes 0, 0, 255, 255.
  EXPECT_EQ(icon->bgra, (std::vector<std::uint8_t>{0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255}));
  const std::vector<std::uint8_t> rgba(128 * 4 * 96, 0x40);
  // 128 x 96 is halved so the longer side fits 64, keeping the 4:3 shape as 64 x 48.
  const auto big = rgba_rows_to_icon(128, 96, 128 * 4, 4, rgba.data(), rgba.size());
  ASSERT_TRUE(big.has_value());
  EXPECT_EQ(std::pair(big->width, big->height), std::pair(64, 48));
  EXPECT_FALSE(rgba_rows_to_icon(2, 2, 8, 3, rgb.data(), rgb.size() - 1));  // short of the last row
  EXPECT_FALSE(rgba_rows_to_icon(2, 2, 5, 3, rgb.data(), rgb.size()));      // stride below a row
  // Two channels per pixel is refused as well, even though the rows would fit in the buffer.
  EXPECT_FALSE(rgba_rows_to_icon(2, 2, 8, 2, rgb.data(), rgb.size()));
}

}  // namespace
}  // namespace zivo
