#pragma once
// Icons that arrive as a list of ARGB images (X11's _NET_WM_ICON: width, height, then width x height
// pixels, repeated): the bounds-checked reading, the choice of one size and the scaling to the
// encoder's limit.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zivo {

// An image no side of which is larger than this is never taken from the list: a sane icon is far
// smaller, and the pixel count must not overflow.
inline constexpr std::uint32_t kMaxArgbIconSide = 4096;

struct ArgbImage {
  int width = 0;
  int height = 0;
  std::span<const std::uint32_t> pixels;  // 0xAARRGGBB, row by row
};

// Every complete image in `data`; reading stops at the first header that is zero, absurd or
// longer than what is left.
std::vector<ArgbImage> argb_images(std::span<const std::uint32_t> data);

// The smallest image at least kPreferredIconPixels wide and high, else the largest one.
std::optional<ArgbImage> best_argb_image(const std::vector<ArgbImage>& images);

struct BgraIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;
};

// B, G, R, A bytes, scaled down (nearest pixel, aspect kept) to fit kMaxIconPixels.
BgraIcon argb_to_bgra_icon(const ArgbImage& image);

}  // namespace zivo
