#pragma once
// Icons as "data:image/png;base64," URLs. The PNG is written by hand with stored (uncompressed)
// deflate blocks: icons are at most 64 x 64, so encoding stays a few linear passes and needs no
// image library on any platform.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zivo {

// No encoded icon is wider or higher than this; larger sources are cut (Windows) or scaled (X11).
inline constexpr int kMaxIconPixels = 64;
// A bitmap that reports no size is read as this.
inline constexpr int kDefaultIconPixels = 32;
// The size the shell's image lists and the X11 icon choice aim for.
inline constexpr int kPreferredIconPixels = 48;
// Mask pixels whose blue byte is below this are opaque when the colour bitmap carries no alpha.
inline constexpr std::uint8_t kMaskOpaqueBelow = 129;
inline constexpr std::string_view kPngDataUrlPrefix = "data:image/png;base64,";

struct IconSize {
  int width = 0;
  int height = 0;
  bool operator==(const IconSize&) const = default;
};

// The size an icon bitmap is read at: below 1 means the default, else capped at the maximum; a
// monochrome icon (no colour bitmap) stacks two images in its mask, so its height is halved.
IconSize icon_read_size(int bitmap_width, int bitmap_height, bool has_color_bitmap);

// True when no pixel carries any alpha: the mask then decides (below), so it is worth reading.
bool icon_lacks_alpha(const std::vector<std::uint8_t>& bgra);

// When no pixel carries alpha, the mask decides: opaque where it is dark, clear elsewhere. Both are
// B, G, R, A per pixel of the same size; an icon with any alpha keeps its own.
void repair_icon_alpha(std::vector<std::uint8_t>& bgra, const std::vector<std::uint8_t>* mask_bgra);

// The PNG file (colour type 6, 8 bits, no interlace) of `width` x `height` pixels given as B, G,
// R, A bytes, top row first. Nothing when the sizes are not positive or the bytes do not match.
std::optional<std::string> png_from_bgra(int width, int height, const std::vector<std::uint8_t>& bgra);

std::string png_data_url(std::string_view png);

// The whole chain for pixels a platform has read: repair is the caller's; this encodes and wraps.
std::optional<std::string> icon_data_url(int width, int height, const std::vector<std::uint8_t>& bgra);

// Checksums of the format, exposed for the tests and the benches.
std::uint32_t png_crc32(std::string_view bytes);
std::uint32_t adler32(std::string_view bytes);

}  // namespace zivo
