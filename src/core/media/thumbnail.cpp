#include "core/media/thumbnail.h"

#include "core/common/base64.h"
#include "core/url/url.h"

namespace zivo {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

bool starts_with(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

}  // namespace

bool thumbnail_size_allowed(std::uint64_t size) { return size >= 1 && size <= kMaxThumbnailBytes; }

std::optional<std::string> thumbnail_data_url(const MediaArt& art) {
  if (!thumbnail_size_allowed(art.bytes.size())) return std::nullopt;
  const std::string_view type = art.content_type.empty() ? kDefaultArtContentType : std::string_view(art.content_type);
  return "data:" + std::string(type) + ";base64," + base64_encode(art.bytes);
}

std::optional<std::string_view> sniff_image_type(std::string_view bytes) {
  using namespace std::string_view_literals;
  if (starts_with(bytes, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (starts_with(bytes, "\xFF\xD8\xFF"sv)) return "image/jpeg";
  if (starts_with(bytes, "GIF87a"sv) || starts_with(bytes, "GIF89a"sv)) return "image/gif";
  if (bytes.size() >= 12 && starts_with(bytes, "RIFF"sv) && bytes.substr(8, 4) == "WEBP"sv) return "image/webp";
  if (bytes.size() >= 14 && starts_with(bytes, "BM"sv)) return "image/bmp";
  if (bytes.size() >= 12 && bytes.substr(4, 4) == "ftyp"sv && (bytes.substr(8, 4) == "avif"sv || bytes.substr(8, 4) == "avis"sv)) {
    return "image/avif";
  }
  return std::nullopt;
}

ArtSource media_art_source(std::string_view url) {
  const auto parsed = parse_url(url);
  if (!parsed) return {};
  if (parsed->scheme == "http" || parsed->scheme == "https") return {ArtSource::Kind::kWeb, parsed->href()};
  if (parsed->scheme != "file" || !(parsed->host.empty() || parsed->host == "localhost")) return {};
  std::string path = percent_decoded(parsed->path);
  if (path.empty() || path.find('\0') != std::string::npos) return {};
  return {ArtSource::Kind::kFile, std::move(path)};
}

}  // namespace zivo
