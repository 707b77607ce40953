// Feeds arbitrary bytes as a Range header against files of a few sizes and checks that every
// answer stays inside the file and inside the size limits.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/mediaproto/media_protocol.h"

namespace {

using zivo::MediaFile;
using zivo::MediaFolder;
using zivo::MediaResponse;

char byte_at(std::uint64_t offset) { return static_cast<char>((offset * 31 + 7) % 251); }

// Only every 4096th byte and the last one carry their offset: enough to tell where a body came
// from while keeping half-megabyte reads cheap.
constexpr std::size_t kMarkStep = 4096;

class PatternFile : public MediaFile {
 public:
  explicit PatternFile(std::uint64_t size) : size_(size) {}
  std::optional<std::uint64_t> size() override { return size_; }
  bool read_at(std::uint64_t offset, std::size_t count, std::string& out) override {
    if (offset > size_ || count > size_ - offset) __builtin_trap();  // a read outside the file
    if (count > zivo::kMediaMaxWholeFileBytes) __builtin_trap();
    out.assign(count, '\0');
    for (std::size_t i = 0; i < count; i += kMarkStep) out[i] = byte_at(offset + i);
    if (count > 0) out[count - 1] = byte_at(offset + count - 1);
    return true;
  }

 private:
  std::uint64_t size_;
};

class PatternFolder : public MediaFolder {
 public:
  explicit PatternFolder(std::uint64_t size) : size_(size) {}
  std::unique_ptr<MediaFile> open(const std::string&) override {
    return std::make_unique<PatternFile>(size_);
  }

 private:
  std::uint64_t size_;
};

std::string header(const MediaResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return {};
}

std::uint64_t to_u64(std::string_view text) {
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') __builtin_trap();
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

void check(std::string_view range_header, std::uint64_t size) {
  PatternFolder folder(size);
  const MediaResponse response = zivo::answer_media_request("/clip.mp4", range_header, folder);
  if (header(response, "Content-Length") != std::to_string(response.body.size())) __builtin_trap();

  if (response.status == 200) {
    if (size > zivo::kMediaMaxWholeFileBytes || response.body.size() != size) __builtin_trap();
    if (!header(response, "Content-Range").empty()) __builtin_trap();
    return;
  }
  if (response.status != 206) __builtin_trap();

  // "bytes START-END/SIZE"
  const std::string content_range = header(response, "Content-Range");
  const std::string_view text = content_range;
  if (text.substr(0, 6) != "bytes ") __builtin_trap();
  const std::size_t dash = text.find('-');
  const std::size_t slash = text.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) {
    __builtin_trap();
  }
  const std::uint64_t start = to_u64(text.substr(6, dash - 6));
  const std::uint64_t end = to_u64(text.substr(dash + 1, slash - dash - 1));
  if (to_u64(text.substr(slash + 1)) != size) __builtin_trap();
  if (end < start || end >= size) __builtin_trap();
  if (end - start + 1 > zivo::kMediaMaxRangeBytes) __builtin_trap();
  if (response.body.size() != end - start + 1) __builtin_trap();
  const std::string& body = response.body;
  for (std::size_t i = 0; i < body.size(); i += kMarkStep) {
    if (body[i] != byte_at(start + i)) __builtin_trap();
  }
  if (body.back() != byte_at(end)) __builtin_trap();

  // The pure parser must agree with what was served, or the no-range rule must have applied.
  const auto parsed = zivo::parse_byte_range(range_header, size);
  if (parsed) {
    if (parsed->start != start || parsed->end != end) __builtin_trap();
  } else if (start != 0 || size <= zivo::kMediaMaxWholeFileBytes) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view range_header(reinterpret_cast<const char*>(data), size);
  for (std::uint64_t file_size : {0u, 1u, 1000u, 70'000u}) check(range_header, file_size);
  // Files past the range cap cost half a megabyte of fresh memory per answer, so each input gets
  // one of them, and only when it can ask for a range at all.
  if (range_header.substr(0, 6) == "bytes=") check(range_header, size % 2 ? 600'000u : 9'437'184u);
  return 0;
}
