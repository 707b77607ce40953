/*
 * Implements the shelf helpers: choosing and sizing thumbnails from file headers, vetting and
 * merging dropped paths into the capped newest-first list, and encoding a path list into clipboard
 * formats. The little-endian helpers le32 and put_le32 serve both the WebP header reads and the
 * drop-files block. merge_shelf and new_shelf_paths treat two paths as equal only when their bytes
 * are identical.
 */
#include "core/shelf/shelf.h"

#include <algorithm>

#include "core/clipboard/clipboard.h"
#include "core/common/base64.h"
#include "core/common/unicode_text.h"

namespace zivo {
namespace {

// Reads four bytes at at as a little-endian value; callers must make sure at + 3 lies inside b.
std::uint32_t le32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Appends v as four bytes, low byte first.
void put_le32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::optional<std::string_view> thumbnail_media_type(std::string_view ext, std::uint64_t size, bool is_dir) {
  if (is_dir || size < kThumbnailMinBytes || size > kThumbnailMaxBytes) return std::nullopt;
  // Extensions are compared exactly, so an upper-case JPG gets no thumbnail here.
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "webp") return "image/webp";
  if (ext == "gif") return "image/gif";
  if (ext == "png") return "image/png";
  return std::nullopt;
}

std::string data_url(std::string_view media_type, std::string_view bytes) {
  return "data:" + std::string(media_type) + ";base64," + base64_encode(bytes);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> webp_dimensions(std::string_view b) {
  // The RIFF size in bytes 4 to 7 is not read; only the two tags and the chunk name decide.
  if (b.size() < 30 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WEBP") return std::nullopt;
  const std::string_view chunk = b.substr(12, 4);
  if (chunk == "VP8X") {
    // VP8X stores width and height less one as 24-bit values at offsets 24 and 27, so a stored 799
    // gives 800.
    const auto w = 1 + (le32(b, 24) & 0xFFFFFF);
    const auto h = 1 + (le32(b, 27) & 0xFFFFFF);
    return std::pair{w, h};
  }
  // A lossless header needs its signature byte at offset 20. The next 32 bits pack width less one
  // and height less one, 14 bits each.
  if (chunk == "VP8L" && static_cast<unsigned char>(b[20]) == 0x2F) {
    const std::uint32_t bits = le32(b, 21);
    return std::pair{1 + (bits & 0x3FFF), 1 + ((bits >> 14) & 0x3FFF)};
  }
  // For a lossy frame, bytes 23 to 25 must match the marker. The 16-bit fields at offsets 26 and
  // 28 keep only their low 14 bits as the size.
  if (chunk == "VP8 " && b.substr(23, 3) == "\x9d\x01\x2a") {
    const auto w = (le32(b, 26) & 0x3FFF);
    const auto h = ((le32(b, 26) >> 16) & 0x3FFF);
    return std::pair{w, h};
  }
  return std::nullopt;
}

bool is_acceptable_shelf_path(std::string_view path) {
  if (trim_white_space(path).empty()) return false;
  for (std::size_t pos = 0; pos < path.size();) {
    const CodePoint cp = decode_utf8_at(path, pos);
    // Rejects C0 controls, DEL and C1. The loop advances by the decoded length, so each multi-byte
    // character is tested once.
    if (cp.value <= 0x1F || (cp.value >= 0x7F && cp.value <= 0x9F)) return false;
    pos += cp.length;
  }
  return true;
}

std::string shelf_id(std::uint64_t unix_ms) { return "sf-" + std::to_string(unix_ms); }

std::vector<ShelfFile> merge_shelf(std::vector<ShelfFile> shelf, std::vector<ShelfFile> added) {
  for (ShelfFile& file : added) {
    const bool listed =
        std::any_of(shelf.begin(), shelf.end(), [&file](const ShelfFile& f) { return f.path == file.path; });
    // Inserting at the front reverses added: shelf [A] with added [B, C] becomes [C, B, A]. A path
    // that appears twice in added is dropped the second time, because its first copy is already
    // listed.
    if (!listed) shelf.insert(shelf.begin(), std::move(file));
  }
  // Cutting from the back drops the oldest entries.
  if (shelf.size() > kShelfCap) shelf.resize(kShelfCap);
  return shelf;
}

std::vector<std::string> new_shelf_paths(const std::vector<ShelfFile>& shelf, const std::vector<std::string>& candidates) {
  std::vector<std::string> out;
  for (const std::string& path : candidates) {
    // Also checks out, so a path repeated in candidates is returned once, at its first place.
    const bool listed = std::any_of(shelf.begin(), shelf.end(), [&path](const ShelfFile& f) { return f.path == path; }) ||
                        std::find(out.begin(), out.end(), path) != out.end();
    if (!listed) out.push_back(path);
  }
  return out;
}

Json shelf_to_json(const std::vector<ShelfFile>& shelf) {
  Json list = Json::array();
  for (const ShelfFile& file : shelf) list.push_back(shelf_file_to_json(file));
  return list;
}

std::string file_uri(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    // Works byte by byte, so each UTF-8 byte of a character is escaped on its own: a space becomes
    // %20 and é becomes %C3%A9.
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string file_uri_list(const std::vector<std::string>& paths) {
  std::string out;
  // Every line, the last one included, ends with CR LF; an empty list gives an empty string.
  for (const std::string& path : paths) out += file_uri(path) + "\r\n";
  return out;
}

std::string gnome_copied_files(const std::vector<std::string>& paths) {
  std::string out = "copy";
  // URIs follow the copy verb, each after a newline, with no newline at the end.
  for (const std::string& path : paths) out += "\n" + file_uri(path);
  return out;
}

std::string drop_files_block(const std::vector<std::string>& paths) {
  std::string out;
  // pFiles is the offset of the first path, right after the 20-byte header.
  put_le32(out, static_cast<std::uint32_t>(kDropFilesHeaderBytes));  // pFiles
  put_le32(out, 0);                                                  // pt.x
  put_le32(out, 0);                                                  // pt.y
  put_le32(out, 0);                                                  // fNC
  // A non-zero fWide marks the paths as UTF-16.
  put_le32(out, 1);                                                  // fWide
  auto put_units = [&out](const std::u16string& units) {
    for (const char16_t u : units) {
      // Each UTF-16 unit is written low byte first.
      out += static_cast<char>(u & 0xFF);
      out += static_cast<char>(u >> 8);
    }
  };
  for (const std::string& path : paths) put_units(utf16_with_nul(path));
  // The extra NUL unit ends the list. With no paths, the block is the header plus this one unit,
  // 22 bytes.
  put_units(std::u16string(1, u'\0'));
  return out;
}

}  // namespace zivo
