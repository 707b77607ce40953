/*
 * Turns B, G, R, A pixels into a PNG data URL without an image library. png_from_bgra reorders
 * each row to R, G, B, A behind a filter byte and wraps the rows in a zlib stream of stored
 * deflate blocks closed by an Adler-32 sum. It then writes the signature and the IHDR, IDAT and
 * IEND chunks, each closed by a CRC-32, and icon_data_url base64-encodes the result behind the
 * prefix. The size and alpha helpers prepare what a platform reads before it reaches the encoder.
 */
#include "core/icons/png_icon.h"

#include <algorithm>
#include <array>

#include "core/common/base64.h"

namespace zivo {
namespace {

// The largest length that the 16-bit length field of a stored deflate block can hold.
constexpr std::size_t kMaxStoredBlock = 65535;
constexpr char kSignature[] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};

// The table lets png_crc32 fold in a whole byte per step instead of eight single-bit steps.
std::array<std::uint32_t, 256> make_crc_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

void put_u32_be(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value >> 24));
  out.push_back(static_cast<char>(value >> 16));
  out.push_back(static_cast<char>(value >> 8));
  out.push_back(static_cast<char>(value));
}

void put_u16_le(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

// The length field counts only the data, but the CRC covers the type and the data together, so
// both are joined into one buffer.
void put_chunk(std::string& out, std::string_view type, std::string_view data) {
  put_u32_be(out, static_cast<std::uint32_t>(data.size()));
  std::string typed(type);
  typed.append(data);
  out.append(typed);
  put_u32_be(out, png_crc32(typed));
}

}  // namespace

IconSize icon_read_size(int bitmap_width, int bitmap_height, bool has_color_bitmap) {
  IconSize size;
  size.width = bitmap_width < 1 ? kDefaultIconPixels : std::min(bitmap_width, kMaxIconPixels);
  if (bitmap_height < 1) {
    size.height = kDefaultIconPixels;
  } else {
    // A monochrome bitmap of 32 x 64 reads as 32 x 32. A reported height of 1 halves to 0, and the
    // clamp raises it back to 1.
    const int height = has_color_bitmap ? bitmap_height : bitmap_height / 2;
    size.height = std::clamp(height, 1, kMaxIconPixels);
  }
  return size;
}

bool icon_lacks_alpha(const std::vector<std::uint8_t>& bgra) {
  for (std::size_t i = 3; i < bgra.size(); i += 4) {
    if (bgra[i] != 0) return false;
  }
  return true;
}

void repair_icon_alpha(std::vector<std::uint8_t>& bgra, const std::vector<std::uint8_t>* mask_bgra) {
  if (!icon_lacks_alpha(bgra)) return;
  // Without a mask at least as long as the colour bytes, the icon keeps its all-zero alpha.
  if (mask_bgra == nullptr || mask_bgra->size() < bgra.size()) return;
  for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) bgra[i + 3] = (*mask_bgra)[i] < kMaskOpaqueBelow ? 255 : 0;
}

std::uint32_t png_crc32(std::string_view bytes) {
  // The table is built once, on the first call; C++ makes the initialisation of a function-local
  // static thread-safe.
  static const auto table = make_crc_table();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(std::string_view bytes) {
  constexpr std::uint32_t kModulus = 65521;
  // 5552 bytes is the longest run whose sums cannot overflow 32 bits before the modulus is taken.
  constexpr std::size_t kRun = 5552;
  std::uint32_t a = 1, b = 0;
  for (std::size_t start = 0; start < bytes.size(); start += kRun) {
    const std::size_t end = std::min(bytes.size(), start + kRun);
    for (std::size_t i = start; i < end; ++i) {
      a += static_cast<unsigned char>(bytes[i]);
      b += a;
    }
    a %= kModulus;
    b %= kModulus;
  }
  // Empty input gives 1, because a starts at 1 and b at 0.
  return (b << 16) | a;
}

std::optional<std::string> png_from_bgra(int width, int height, const std::vector<std::uint8_t>& bgra) {
  if (width < 1 || height < 1) return std::nullopt;
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  if (bgra.size() != row_bytes * static_cast<std::size_t>(height)) return std::nullopt;

  std::string raw;
  raw.reserve((row_bytes + 1) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');  // filter: none
    const std::uint8_t* row = bgra.data() + row_bytes * static_cast<std::size_t>(y);
    for (std::size_t x = 0; x < row_bytes; x += 4) {
      raw.push_back(static_cast<char>(row[x + 2]));
      raw.push_back(static_cast<char>(row[x + 1]));
      raw.push_back(static_cast<char>(row[x]));
      raw.push_back(static_cast<char>(row[x + 3]));
    }
  }

  // The two-byte zlib header comes first. The do-while writes at least one block, and raw is never
  // empty here because both sizes are positive.
  std::string zlib = {'\x78', '\x01'};
  zlib.reserve(raw.size() + raw.size() / kMaxStoredBlock * 5 + 16);
  std::size_t pos = 0;
  do {
    // For example, a 64 x 64 icon has 257-byte rows, so raw is 16448 bytes and fits in a single
    // final block.
    const std::size_t length = std::min(kMaxStoredBlock, raw.size() - pos);
    const bool last = pos + length == raw.size();
    // The block header byte marks the last block. LEN is followed by its one's complement, as
    // stored blocks require.
    zlib.push_back(last ? '\x01' : '\x00');
    put_u16_le(zlib, static_cast<std::uint16_t>(length));
    put_u16_le(zlib, static_cast<std::uint16_t>(~length & 0xFFFF));
    zlib.append(raw, pos, length);
    pos += length;
  } while (pos < raw.size());
  put_u32_be(zlib, adler32(raw));

  std::string png(kSignature, sizeof kSignature);
  // The IHDR payload holds the width and height big-endian, then the one-byte fields for bit
  // depth, colour type, compression, filter and interlace.
  std::string header;
  put_u32_be(header, static_cast<std::uint32_t>(width));
  put_u32_be(header, static_cast<std::uint32_t>(height));
  header.append({'\x08', '\x06', '\x00', '\x00', '\x00'});
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", zlib);
  put_chunk(png, "IEND", {});
  return png;
}

std::string png_data_url(std::string_view png) { return std::string(kPngDataUrlPrefix) + base64_encode(png); }

std::optional<std::string> icon_data_url(int width, int height, const std::vector<std::uint8_t>& bgra) {
  auto png = png_from_bgra(width, height, bgra);
  if (!png) return std::nullopt;
  return png_data_url(*png);
}

}  // namespace zivo
