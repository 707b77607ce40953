/*
 * Reads a flat run of width, height and pixel words into image views, picks one of them, and
 * converts it to scaled B, G, R, A bytes. The views from argb_images point into the caller's data,
 * so that data must outlive them and the later conversion.
 */
#include "core/icons/argb_icons.h"

#include <algorithm>

#include "core/icons/png_icon.h"

namespace zivo {

std::vector<ArgbImage> argb_images(std::span<const std::uint32_t> data) {
  std::vector<ArgbImage> images;
  std::size_t pos = 0;
  while (data.size() - pos >= 2) {
    const std::uint32_t width = data[pos];
    const std::uint32_t height = data[pos + 1];
    if (width == 0 || height == 0 || width > kMaxArgbIconSide || height > kMaxArgbIconSide) break;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    // Compared by subtraction so that a large count cannot wrap around. Example: [2, 1, a, b]
    // yields one 2x1 image and then stops, since nothing is left.
    if (count > data.size() - pos - 2) break;
    images.push_back({static_cast<int>(width), static_cast<int>(height), data.subspan(pos + 2, count)});
    pos += 2 + count;
  }
  return images;
}

std::optional<ArgbImage> best_argb_image(const std::vector<ArgbImage>& images) {
  std::optional<ArgbImage> best;
  for (const ArgbImage& image : images) {
    const bool big_enough = image.width >= kPreferredIconPixels && image.height >= kPreferredIconPixels;
    if (!best) {
      best = image;
      continue;
    }
    const bool best_big_enough = best->width >= kPreferredIconPixels && best->height >= kPreferredIconPixels;
    const long area = static_cast<long>(image.width) * image.height;
    const long best_area = static_cast<long>(best->width) * best->height;
    // A big-enough image replaces a best that is too small, or a larger big-enough one. Among
    // small images the larger wins. Equal areas keep the earlier image.
    if (big_enough && (!best_big_enough || area < best_area)) best = image;
    if (!big_enough && !best_big_enough && area > best_area) best = image;
  }
  return best;
}

BgraIcon argb_to_bgra_icon(const ArgbImage& image) {
  BgraIcon icon;
  const int longest = std::max(image.width, image.height);
  if (longest <= kMaxIconPixels) {
    icon.width = image.width;
    icon.height = image.height;
  } else {
    // Both sides are scaled by the same ratio against the longest side and never drop below 1
    // pixel. A 2:1 image therefore stays about twice as wide as it is high, up to integer
    // rounding.
    icon.width = std::max(1, image.width * kMaxIconPixels / longest);
    icon.height = std::max(1, image.height * kMaxIconPixels / longest);
  }
  icon.bgra.resize(static_cast<std::size_t>(icon.width) * icon.height * 4);
  std::size_t out = 0;
  for (int y = 0; y < icon.height; ++y) {
    // Nearest-pixel sampling: y * image.height / icon.height is always below image.height while y
    // < icon.height.
    const std::size_t source_y = static_cast<std::size_t>(y) * image.height / icon.height;
    for (int x = 0; x < icon.width; ++x) {
      const std::size_t source_x = static_cast<std::size_t>(x) * image.width / icon.width;
      const std::uint32_t argb = image.pixels[source_y * image.width + source_x];
      // The low byte of 0xAARRGGBB is blue, so these shifts write B, G, R, A in that order.
      icon.bgra[out++] = static_cast<std::uint8_t>(argb);
      icon.bgra[out++] = static_cast<std::uint8_t>(argb >> 8);
      icon.bgra[out++] = static_cast<std::uint8_t>(argb >> 16);
      icon.bgra[out++] = static_cast<std::uint8_t>(argb >> 24);
    }
  }
  return icon;
}

}  // namespace zivo
