/*
 * Turns album-art bytes into a data URL for the pages, recognises image types by their leading
 * bytes, and sorts an art URL into web, local file or nothing.
 */
#include "core/media/thumbnail.h"

#include "core/common/base64.h"
#include "core/url/url.h"

namespace zivo {
// Empty art is refused, like art over kMaxThumbnailBytes.
bool thumbnail_size_allowed(std::uint64_t size) { return size >= 1 && size <= kMaxThumbnailBytes; }

std::optional<std::string> thumbnail_data_url(const MediaArt& art) {
  if (!thumbnail_size_allowed(art.bytes.size())) return std::nullopt;
  // A missing content type takes the default; the bytes are not sniffed here.
  const std::string_view type = art.content_type.empty() ? kDefaultArtContentType : std::string_view(art.content_type);
  return "data:" + std::string(type) + ";base64," + base64_encode(art.bytes);
}

std::optional<std::string_view> sniff_image_type(std::string_view bytes) {
  using namespace std::string_view_literals;
  if (bytes.starts_with("\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (bytes.starts_with("\xFF\xD8\xFF"sv)) return "image/jpeg";
  if (bytes.starts_with("GIF87a"sv) || bytes.starts_with("GIF89a"sv)) return "image/gif";
  // substr throws when its start passes the end, so the size checks must come before it;
  // starts_with needs none.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF"sv) && bytes.substr(8, 4) == "WEBP"sv) return "image/webp";
  if (bytes.size() >= 14 && bytes.starts_with("BM"sv)) return "image/bmp";
  if (bytes.size() >= 12 && bytes.substr(4, 4) == "ftyp"sv && (bytes.substr(8, 4) == "avif"sv || bytes.substr(8, 4) == "avis"sv)) {
    return "image/avif";
  }
  return std::nullopt;
}

ArtSource media_art_source(std::string_view url) {
  const auto parsed = parse_url(url);
  if (!parsed) return {};
  // Web URLs are passed on in the form href() gives them.
  if (parsed->scheme == "http" || parsed->scheme == "https") return {ArtSource::Kind::kWeb, parsed->href()};
  // Only file URLs with no host, or with localhost, are accepted; a URL naming another host gives
  // a default ArtSource.
  if (parsed->scheme != "file" || !(parsed->host.empty() || parsed->host == "localhost")) return {};
  std::string path = percent_decoded(parsed->path);
  // An empty path, or one whose percent-decoding yields a NUL byte, also gives a default
  // ArtSource.
  if (path.empty() || path.find('\0') != std::string::npos) return {};
  return {ArtSource::Kind::kFile, std::move(path)};
}

}  // namespace zivo
