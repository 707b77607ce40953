#pragma once
// Album art: which art is read at all, where a player's art address points, and the data URL the
// pages receive.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zivo {

// Art of 512,000 bytes or more is never loaded (nor is empty art).
inline constexpr std::uint64_t kMaxThumbnailBytes = 511'999;
// A web address for art gets this long to deliver it.
inline constexpr int kArtFetchTimeoutMs = 3000;
inline constexpr std::string_view kDefaultArtContentType = "image/png";

bool thumbnail_size_allowed(std::uint64_t size);

struct MediaArt {
  std::string bytes;
  std::string content_type;  // as the platform declares it; may be empty
};

// "data:", the content type (kDefaultArtContentType when empty), ";base64," and the bytes in
// Base64; nothing when the size is not allowed.
std::optional<std::string> thumbnail_data_url(const MediaArt& art);

// The image type the bytes start with (PNG, JPEG, GIF, WebP, BMP, AVIF); nothing for anything else,
// so a player pointing its art at some other file gets no thumbnail.
std::optional<std::string_view> sniff_image_type(std::string_view bytes);

struct ArtSource {
  enum class Kind { kNone, kFile, kWeb };
  Kind kind = Kind::kNone;
  std::string location;  // a local path for kFile, the normalised address for kWeb
  bool operator==(const ArtSource&) const = default;
};

// A player's art address (MPRIS "mpris:artUrl"): file:// on this machine gives the decoded path,
// http(s) the address; any other scheme, another host's file or a malformed address gives none.
ArtSource media_art_source(std::string_view url);

}  // namespace zivo
