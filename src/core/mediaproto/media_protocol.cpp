/*
 * Answers requests for files in the media folder without doing any I/O itself; reads go through
 * the MediaFolder and MediaFile ports. answer_media_address first turns the page's address into a
 * plain file name with resolve_media_reference, which percent-decodes it and checks that the
 * folder matches. answer_media_request then validates that name again, opens the file, reads its
 * size and chooses a response. The response is a capped 206 for a usable Range header, the first
 * capped piece for a file too large to send whole, or a 200 with the whole file. A malformed name
 * gives 400, a file that cannot be opened gives 404, and a failed size or read gives 500.
 */
#include "core/mediaproto/media_protocol.h"

#include "core/common/ascii.h"

#include <algorithm>
#include <limits>

namespace zivo {
namespace {

constexpr std::string_view kRangePrefix = "bytes=";

// Digits only: no sign, no spaces; a value past u64 does not parse.
std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
  // An empty start, as in "bytes=-5", comes back as nothing here and the caller turns that into 0.
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (!is_ascii_digit(c)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // value * 10 + digit fits in u64 only while value <= (max - digit) / 10. For example,
    // 1844674407370955161 followed by 6 fails, while followed by 5 it gives exactly the u64
    // maximum.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// A header value is usable text only when it is visible ASCII (tabs and spaces allowed).
bool is_header_text(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // This accepts tab and 0x20 to 0x7E, so CR, LF, other control bytes and every byte of 0x80 or
    // above make the whole header unusable.
    return byte == '\t' || (byte >= 0x20 && byte <= 0x7E);
  });
}

// Nothing when some "%" is not followed by two hex digits: such a reference is taken literally.
std::optional<std::string> strict_percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // A "%" that lacks two following characters fails; for example, "a%4" has i = 1 and size 3.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = ascii_hex_value(text[i + 1]);
    const int low = ascii_hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // The decoded byte can be "/", "\" or NUL, so callers must check the decoded text again.
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

enum class PathStyle { kRelative, kPosix, kWindows };

// "C:\x", "c:/x" and "\\host" count as Windows, "/x" counts as POSIX, and anything else is
// relative, including "C:" on its own.
PathStyle path_style(std::string_view path) {
  if (path.size() >= 3 && is_ascii_alpha(path[0]) && path[1] == ':' &&
      (path[2] == '\\' || path[2] == '/')) {
    return PathStyle::kWindows;
  }
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') return PathStyle::kWindows;
  if (!path.empty() && path[0] == '/') return PathStyle::kPosix;
  return PathStyle::kRelative;
}

bool is_separator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::kWindows && c == '\\');
}

// One spelling per folder: single separators ("\" on Windows, lower-cased there), no trailing
// separator except on a root. A UNC path keeps its leading pair.
std::string normalised_folder(std::string_view path, PathStyle style) {
  const char separator = style == PathStyle::kWindows ? '\\' : '/';
  std::string out;
  out.reserve(path.size());
  std::size_t i = 0;
  if (style == PathStyle::kWindows && path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    out = "\\\\";
    i = 2;
  }
  for (; i < path.size(); ++i) {
    const char c = path[i];
    if (is_separator(c, style)) {
      // Runs of separators collapse to one, and on Windows a "/" is written as "\".
      if (out.empty() || out.back() != separator || out == "\\\\") out.push_back(separator);
      continue;
    }
    out.push_back(style == PathStyle::kWindows ? ascii_lower(c) : c);
  }
  // The root that must keep its separator is 3 characters for "c:\", 2 for the UNC "\\" and 1 for
  // "/". For example, "C:/Media//" becomes "c:\media" and "C:\" stays "c:\".
  const std::size_t root_length = style == PathStyle::kWindows
                                      ? (out.size() >= 2 && out[1] == ':' ? 3 : 2)
                                      : 1;
  while (out.size() > root_length && out.back() == separator) out.pop_back();
  return out;
}

MediaResponse error_response(int status) { return MediaResponse{status, {}, {}}; }

MediaResponse content_response(int status, std::string_view content_type,
                               std::optional<std::string> content_range, std::string body) {
  MediaResponse response;
  response.status = status;
  // Content-Length is taken from the body before the body is moved into the response.
  response.headers.emplace_back("Content-Type", std::string(content_type));
  response.headers.emplace_back("Accept-Ranges", "bytes");
  response.headers.emplace_back("Access-Control-Allow-Origin", "*");
  if (content_range) response.headers.emplace_back("Content-Range", std::move(*content_range));
  response.headers.emplace_back("Content-Length", std::to_string(body.size()));
  response.body = std::move(body);
  return response;
}

// Both ends are inclusive; for example, {0, 524287} on a 10000000-byte file gives "bytes
// 0-524287/10000000".
std::string content_range_text(ByteRange range, std::uint64_t size) {
  return "bytes " + std::to_string(range.start) + "-" + std::to_string(range.end) + "/" +
         std::to_string(size);
}

// The port promises exactly `count` bytes; checking keeps Content-Length and Content-Range true
// whatever a MediaFile does.
bool read_exactly(MediaFile& file, std::uint64_t offset, std::size_t count, std::string& out) {
  return file.read_at(offset, count, out) && out.size() == count;
}

}  // namespace

// The last dot decides the type, so "clip.tar.mp4" is video/mp4, while "a." with an empty
// extension falls back to image/png.
std::string_view media_content_type(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string_view::npos || dot == 0) return "image/png";
  const std::string extension = ascii_lowered(file_name.substr(dot + 1));
  if (extension == "mp4") return "video/mp4";
  if (extension == "webm") return "video/webm";
  if (extension == "gif") return "image/gif";
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  if (extension == "webp") return "image/webp";
  if (extension == "svg") return "image/svg+xml";
  return "image/png";
}

std::optional<ByteRange> parse_byte_range(std::string_view header, std::uint64_t size) {
  if (!is_header_text(header) || header.substr(0, kRangePrefix.size()) != kRangePrefix) {
    return std::nullopt;
  }
  // Only the first "-" splits the header. In "bytes=0-1,5-6" the end text "1,5-6" does not parse,
  // so the request is treated as the open range "bytes=0-".
  const std::string_view ranges = header.substr(kRangePrefix.size());
  const std::size_t dash = ranges.find('-');
  const std::string_view start_text = ranges.substr(0, dash);
  const std::optional<std::string_view> end_text =
      dash == std::string_view::npos ? std::nullopt
                                     : std::optional<std::string_view>(ranges.substr(dash + 1));

  const std::optional<std::uint64_t> parsed_end =
      end_text ? parse_unsigned(*end_text) : std::nullopt;
  const bool has_end = parsed_end.has_value();
  const std::uint64_t requested_end = parsed_end.value_or(0);
  std::uint64_t start = parse_unsigned(start_text).value_or(0);
  // "bytes=-N" asks for the last N bytes; a media player reads a file's tail that way.
  const bool suffix = start_text.empty() && has_end;
  if (suffix) {
    if (requested_end == 0) return std::nullopt;
    // For example, size 1000 and "bytes=-200" give start 800. An N past the size starts at 0.
    start = size - std::min(requested_end, size);
  }
  const std::uint64_t last_u64 = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t cap_span = kMediaMaxRangeBytes - 1;
  // The span is capped at kMediaMaxRangeBytes, with u64 overflow clamped. For example, "bytes=0-"
  // on a 10000000-byte file gives 0-524287.
  std::uint64_t end = start > last_u64 - cap_span ? last_u64 : start + cap_span;
  // An explicit end can only shorten the capped span. For a suffix the number is a count, not a
  // position, so it is not applied here.
  if (has_end && !suffix) end = std::min(end, requested_end);
  // A file of size 0 gets end 0, and the start >= size test below then refuses it.
  end = std::min(end, size == 0 ? std::uint64_t{0} : size - 1);

  // A start past the file or an end before the start (for example "bytes=5-2") gives nothing, and
  // the caller answers as if there were no range.
  if (start >= size || end < start) return std::nullopt;
  return ByteRange{start, end};
}

std::optional<std::string_view> media_file_reference(std::string_view request_path) {
  // Every leading "/" is dropped, so "///" or an empty path yields nothing.
  const std::size_t first = request_path.find_first_not_of('/');
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view reference = request_path.substr(first);
  // A NUL would cut the name short at the OS boundary and open some other file.
  if (reference.find("..") != std::string_view::npos ||
      reference.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
    return std::nullopt;
  }
  return reference;
}

std::optional<std::string> resolve_media_reference(std::string_view request_path,
                                                   std::string_view media_folder) {
  const std::size_t first = request_path.find_first_not_of('/');
  const std::string_view reference =
      first == std::string_view::npos ? std::string_view() : request_path.substr(first);

  std::optional<std::string> decoded;
  // Only references containing "%" are decoded. A malformed escape leaves decoded empty, and the
  // text then takes the literal path below.
  if (reference.find('%') != std::string_view::npos) decoded = strict_percent_decoded(reference);
  if (!decoded) {
    const auto literal = media_file_reference(reference);
    if (!literal) return std::nullopt;
    return std::string(*literal);
  }

  const PathStyle style = path_style(*decoded);
  if (style == PathStyle::kRelative) {
    // An encoded "/", "\" or ".." is refused here like a literal one.
    const auto name = media_file_reference(*decoded);
    if (!name) return std::nullopt;
    return std::string(*name);
  }

  const PathStyle folder_style = path_style(media_folder);
  // A POSIX path never matches a Windows folder, and a Windows path never matches a POSIX folder.
  if (folder_style != style) return std::nullopt;
  std::size_t last = decoded->size();
  while (last > 0 && !is_separator((*decoded)[last - 1], style)) --last;
  const std::string_view stored = *decoded;
  const std::string_view parent = stored.substr(0, last);
  const std::string_view name = stored.substr(last);
  // The folders are compared as text after normalising, so a parent containing ".." never equals
  // the media folder.
  if (normalised_folder(parent, style) != normalised_folder(media_folder, style)) {
    return std::nullopt;
  }
  // A decoded path that ends in a separator leaves an empty name, which is refused here.
  if (!media_file_reference(name)) return std::nullopt;
  return std::string(name);
}

MediaResponse answer_media_request(std::string_view request_path,
                                   std::optional<std::string_view> range_header,
                                   MediaFolder& folder) {
  const auto reference = media_file_reference(request_path);
  if (!reference) return error_response(400);

  const std::unique_ptr<MediaFile> file = folder.open(std::string(*reference));
  if (!file) return error_response(404);
  const std::optional<std::uint64_t> size = file->size();
  if (!size) return error_response(500);
  const std::string_view content_type = media_content_type(*reference);

  // An unparsable range, or a range read that fails, falls through to the range-less answers
  // below.
  if (range_header) {
    if (const auto range = parse_byte_range(*range_header, *size)) {
      std::string body;
      // The count is at most kMediaMaxRangeBytes because parse_byte_range caps the span, so the
      // cast to size_t cannot truncate.
      const auto count = static_cast<std::size_t>(range->end - range->start + 1);
      if (read_exactly(*file, range->start, count, body)) {
        return content_response(206, content_type, content_range_text(*range, *size),
                                std::move(body));
      }
    }
  }

  // A file over 8 MiB without a usable range gets only its first 512 KiB as a 206. The
  // Content-Range total tells the player how much is left to fetch.
  if (*size > kMediaMaxWholeFileBytes) {
    std::string body;
    if (read_exactly(*file, 0, kMediaMaxRangeBytes, body)) {
      return content_response(206, content_type,
                              content_range_text({0, kMediaMaxRangeBytes - 1}, *size),
                              std::move(body));
    }
    // Reading a file this large whole would break the memory bound the ranges exist for.
    return error_response(500);
  }

  std::string body;
  // The whole file is read only when it is at most kMediaMaxWholeFileBytes, and it is sent as 200
  // without a Content-Range.
  body.reserve(static_cast<std::size_t>(*size));
  if (!read_exactly(*file, 0, static_cast<std::size_t>(*size), body)) return error_response(500);
  return content_response(200, content_type, std::nullopt, std::move(body));
}

MediaResponse answer_media_address(std::string_view request_path,
                                   std::optional<std::string_view> range_header,
                                   std::string_view media_folder, MediaFolder& folder) {
  // A name that does not resolve is reported as 400 before any file is opened.
  const auto name = resolve_media_reference(request_path, media_folder);
  if (!name) return error_response(400);
  return answer_media_request(*name, range_header, folder);
}

}  // namespace zivo
