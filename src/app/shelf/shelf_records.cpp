/*
 * Turns a path into a ShelfFile: status, size, name and lower-cased extension. For an extension
 * that thumbnail_media_type accepts, it also adds the file's bytes as a data URL, once a
 * size-capped read and a header-only pixel count both pass.
 */
#include "app/shelf/shelf_records.h"

#include "core/common/ascii.h"

#include <filesystem>
#include <fstream>

#include "core/shelf/shelf.h"
#include "core/shell/program_data.h"

// stb_image only reads the header here (stbi_info): nothing is decoded.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace zivo {
namespace {

namespace fs = std::filesystem;

// Up to `limit` + 1 bytes, so a file that grew past the limit since its size was read shows it.
std::optional<std::string> read_at_most(const fs::path& file, std::uint64_t limit) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // With a limit of 100 and a 150-byte file, 101 bytes are read, and the caller sees more than the
  // limit.
  std::string bytes(static_cast<std::size_t>(limit + 1), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Only a hard read error fails; a short read just sets eof and is trimmed by gcount.
  if (in.bad()) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

std::optional<std::string> thumbnail(const fs::path& file, std::string_view media_type) {
  auto bytes = read_at_most(file, kThumbnailMaxBytes);
  // Empty files and files over kThumbnailMaxBytes get no thumbnail.
  if (!bytes || bytes->empty() || bytes->size() > kThumbnailMaxBytes) return std::nullopt;
  const auto pixels = picture_pixels(*bytes);
  // A header reporting zero pixels or more than kThumbnailMaxPixels also gets none, so a small
  // file that claims a huge picture is refused.
  if (!pixels || *pixels == 0 || *pixels > kThumbnailMaxPixels) return std::nullopt;
  return data_url(media_type, *bytes);
}

}  // namespace

std::optional<std::uint64_t> picture_pixels(std::string_view bytes) {
  // WebP is checked separately, and its product is taken in 64 bits.
  if (auto webp = webp_dimensions(bytes)) return std::uint64_t{webp->first} * webp->second;
  int width = 0, height = 0, channels = 0;
  // stbi takes an int length, so larger inputs are refused before the cast.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX) ||
      !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &width,
                             &height, &channels)) {
    return std::nullopt;
  }
  if (width <= 0 || height <= 0) return std::nullopt;
  // Both sides are widened first: 70000 by 70000 is 4.9 billion, which is beyond 32 bits.
  return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}

std::optional<ShelfFile> build_shelf_file(const std::string& path, std::uint64_t unix_ms) {
  if (!is_acceptable_shelf_path(path)) return std::nullopt;
  const fs::path item = path_from_utf8(path);
  std::error_code error;
  const fs::file_status status = fs::status(item, error);  // follows links; a loop is an error
  // A missing item, or one whose status fails, gives no record.
  if (error || !fs::exists(status)) return std::nullopt;
  ShelfFile file;
  file.id = shelf_id(unix_ms);
  file.path = path;
  file.is_dir = fs::is_directory(status);
  // Directories keep the default size_bytes; only files ask for their size.
  if (!file.is_dir) {
    const auto size = fs::file_size(item, error);
    if (error) return std::nullopt;
    file.size_bytes = size;
  }
  const std::string name = path_to_utf8(item.filename());
  // A path with no file-name part, such as one ending in a separator, keeps the full path as its
  // name.
  file.name = name.empty() ? path : name;
  const std::string ext = path_to_utf8(item.extension());
  // The leading dot is dropped and the rest lowered: "photo.JPG" gives "jpg", and no extension
  // gives "".
  file.ext = ascii_lowered(ext.empty() ? ext : ext.substr(1));
  if (auto type = thumbnail_media_type(file.ext, file.size_bytes, file.is_dir)) {
    // A thumbnail that fails leaves preview_data_url unset without failing the record.
    file.preview_data_url = thumbnail(item, *type);
  }
  return file;
}

}  // namespace zivo
