#pragma once
// The `zivo-media` scheme: how a request for a staged file of the media folder is answered.
// Files come in through MediaFolder so that this module does no I/O of its own.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zivo {

inline constexpr const char* kMediaScheme = "zivo-media";

// A partial response never carries more than this, so a large video streams piece by piece.
inline constexpr std::uint64_t kMediaMaxRangeBytes = 524'288;
// Files up to this size come back whole in one response.
inline constexpr std::uint64_t kMediaMaxWholeFileBytes = 8'388'608;

struct MediaResponse {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

class MediaFile {
 public:
  virtual ~MediaFile() = default;
  // From the file's metadata; nothing when it cannot be read.
  virtual std::optional<std::uint64_t> size() = 0;
  // Replaces `out` with exactly `count` bytes from `offset`; false on a seek or read failure or a
  // short read.
  virtual bool read_at(std::uint64_t offset, std::size_t count, std::string& out) = 0;
};

class MediaFolder {
 public:
  virtual ~MediaFolder() = default;
  // `file_name` is one plain name directly inside the folder. Null when it cannot be opened.
  virtual std::unique_ptr<MediaFile> open(const std::string& file_name) = 0;
};

// Inclusive byte positions, as a Content-Range names them.
struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;

  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// The Content-Type for a file name, by its lower-cased extension; "image/png" for anything else.
std::string_view media_content_type(std::string_view file_name);

// The range a Range header asks for on a file of `size` bytes, capped to kMediaMaxRangeBytes;
// nothing when the request is to be answered as if it had no range. A suffix ("bytes=-N") is the
// last N bytes, capped from its start like any other range; "bytes=-0" asks for nothing.
std::optional<ByteRange> parse_byte_range(std::string_view header, std::uint64_t size);

// The file reference of a request path (leading "/" removed), or nothing when the request is
// malformed (400): empty, "..", "/", "\\" or a NUL byte anywhere.
std::optional<std::string_view> media_file_reference(std::string_view request_path);

// The file name a request path stands for, or nothing when the request is malformed (400).
// The pages address a staged file by its whole stored path, percent-encoded as one segment. A
// reference holding well-formed percent escapes is decoded; when it then is an absolute path whose
// folder is exactly `media_folder` (separators normalised, Windows-style paths compared without
// ASCII case) its final name is used, and an absolute path anywhere else is refused. A reference
// without escapes is taken literally. The result always passes media_file_reference, so nothing
// outside the media folder can be named.
std::optional<std::string> resolve_media_reference(std::string_view request_path,
                                                   std::string_view media_folder);

// Answers one request. `request_path` is the path of the address only (no query); `range_header`
// is the Range header when the request has one.
MediaResponse answer_media_request(std::string_view request_path,
                                   std::optional<std::string_view> range_header,
                                   MediaFolder& folder);

// Answers a request as the pages address it: resolve_media_reference against `media_folder` (the
// folder's path as UTF-8 text), then answer_media_request; an address that does not resolve is 400.
MediaResponse answer_media_address(std::string_view request_path,
                                   std::optional<std::string_view> range_header,
                                   std::string_view media_folder, MediaFolder& folder);

}  // namespace zivo
