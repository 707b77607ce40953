// The icons the build converted from assets/zivo.svg: one PNG per hicolor size, each drawn at its
// own size (not one bitmap under many names) and with an alpha channel for the rounded corners.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zivo {
namespace {

std::uint32_t big_endian(const std::vector<unsigned char>& bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) | (std::uint32_t{bytes[at + 2]} << 8) |
         bytes[at + 3];
}

TEST(BuiltIcons, EveryHicolorSizeIsAnRgbaPngOfThatSize) {
  const std::string signature = "\x89PNG\r\n\x1a\n";
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const auto file = std::filesystem::path(ZIVO_ICON_DIR) / "hicolor" / name / "apps" / "zivo.png";
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    const std::vector<unsigned char> png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GE(png.size(), 33u) << file;
    EXPECT_EQ(std::string(png.begin(), png.begin() + 8), signature) << file;
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR") << file;
    EXPECT_EQ(big_endian(png, 16), static_cast<std::uint32_t>(size)) << file;
    EXPECT_EQ(big_endian(png, 20), static_cast<std::uint32_t>(size)) << file;
    EXPECT_EQ(png[25], 6) << file << ": colour type RGBA";
  }
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ZIVO_ICON_DIR) / "hicolor/scalable/apps/zivo.svg"));
}

}  // namespace
}  // namespace zivo
