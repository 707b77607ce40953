/*
 * Tests the media request handler against an in-memory folder whose file bytes are computed from
 * their offsets, so responses can be checked byte for byte. Each test builds a FakeFolder,
 * registers FakeFileSpec entries by name, and calls answer_media_request or answer_media_address,
 * or calls parse_byte_range and resolve_media_reference directly. FakeFolder logs every name
 * passed to open. It also keeps the largest count any of its files was asked to read, which lets
 * the tests bound how much was read. The helpers header and body_is_slice_from check the
 * response's headers, and check that its body matches byte_at over the span it claims.
 */
#include "core/mediaproto/media_protocol.h"

#include <gtest/gtest.h>

#include "../support/uri_component.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zivo {
namespace {

// Binary mebibyte. The tables below expect files up to 8 MiB to be answered whole, and capped
// answers to carry pieces of 524288 bytes, which is half of this.
constexpr std::uint64_t kMiB = 1024 * 1024;

// File contents are a function of the offset, so a 20 MiB file costs nothing and any slice of a
// body can be checked against the place it claims to come from.
char byte_at(std::uint64_t offset) { return static_cast<char>((offset * 31 + 7) % 251); }

// One fake file: its length and which failures to inject. Fields are set by position, so {kMiB,
// true} makes only size() fail and {kMiB, false, false, true} fails only reads at a nonzero
// offset.
struct FakeFileSpec {
  std::uint64_t size = 0;
  bool size_fails = false;
  bool reads_fail = false;
  // Fails any read whose offset is above zero, so a range read can fail while a read from offset 0
  // still succeeds.
  bool reads_past_zero_fail = false;
};

// Serves reads computed by byte_at rather than stored bytes, so a 20 MiB file uses no memory.
class FakeFile : public MediaFile {
 public:
  FakeFile(FakeFileSpec file, std::size_t* largest_read)
      : spec_(file), largest_read_(largest_read) {}

  std::optional<std::uint64_t> size() override {
    if (spec_.size_fails) return std::nullopt;
    return spec_.size;
  }

  // The count is recorded before any failure check, so refused reads also count toward the
  // largest-read bound the tests assert.
  bool read_at(std::uint64_t offset, std::size_t count, std::string& out) override {
    *largest_read_ = std::max(*largest_read_, count);
    // Cleared first so that every failed read leaves out empty.
    out.clear();
    if (spec_.reads_fail || (spec_.reads_past_zero_fail && offset > 0)) return false;
    // Checks offset <= size before subtracting, so size - offset cannot wrap. E.g. size 1000,
    // offset 990, count 20: 20 > 10, refused.
    if (offset > spec_.size || count > spec_.size - offset) return false;
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = byte_at(offset + i);
    return true;
  }

 private:
  FakeFileSpec spec_;
  // Points at the owning FakeFolder's largest_read, so the folder must outlive every file it hands
  // out.
  std::size_t* largest_read_;
};

class FakeFolder : public MediaFolder {
 public:
  // A second add under the same name replaces the earlier spec.
  void add(const std::string& name, FakeFileSpec file) { files_[name] = file; }

  // The name is logged before the lookup, so opened also lists names that were not found; unknown
  // names give nullptr.
  std::unique_ptr<MediaFile> open(const std::string& file_name) override {
    opened.push_back(file_name);
    const auto found = files_.find(file_name);
    if (found == files_.end()) return nullptr;
    return std::make_unique<FakeFile>(found->second, &largest_read);
  }

  // Every name passed to open, in call order, misses included; the tests use it to show which
  // requests reached the folder.
  std::vector<std::string> opened;
  // Maximum count of any read_at across all files opened from this folder.
  std::size_t largest_read = 0;

 private:
  std::map<std::string, FakeFileSpec> files_;
};

// Returns the first header whose name matches exactly, with case counted. The marker "(none)" lets
// the tables state that a header is absent.
std::string header(const MediaResponse& response, const std::string& name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return "(none)";
}

// True when each byte equals byte_at(start + i); an empty body passes for any start.
bool body_is_slice_from(const std::string& body, std::uint64_t start) {
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != byte_at(start + i)) return false;
  }
  return true;
}

using zivo::test::encode_component;

// One row of the range table: file size, the Range header (nullopt for none), and the expected
// status, Content-Range, and the offset and length of the body.
struct RangeCase {
  const char* what;
  std::uint64_t size;
  std::optional<std::string> range;
  int status;
  std::string content_range;  // "(none)" when the response has none
  std::uint64_t body_start;
  std::uint64_t body_length;
};

// Only the first range's start is honoured. "bytes=300-400,5-6" is read as open from 300 and
// capped to 524288 bytes, giving 300-524587. Files over 8 MiB without a usable range get a 206 of
// the first piece instead of a 200 of the whole file.
TEST(MediaProtocol, AnswersRangesAndWholeFilesWithinTheLimits) {
  const std::vector<RangeCase> cases = {
      {"open range on 20 MiB", 20 * kMiB, "bytes=0-", 206, "bytes 0-524287/20971520", 0, 524288},
      {"closed range", kMiB, "bytes=100-199", 206, "bytes 100-199/1048576", 100, 100},
      {"start past the end", kMiB, "bytes=2000000-", 200, "(none)", 0, kMiB},
      {"start at the size", kMiB, "bytes=1048576-", 200, "(none)", 0, kMiB},
      {"no range, 3 MiB", 3 * kMiB, std::nullopt, 200, "(none)", 0, 3 * kMiB},
      {"no range, exactly 8 MiB", 8 * kMiB, std::nullopt, 200, "(none)", 0, 8 * kMiB},
      {"no range, 9 MiB", 9 * kMiB, std::nullopt, 206, "bytes 0-524287/9437184", 0, 524288},
      {"unsatisfiable range, 9 MiB", 9 * kMiB, "bytes=99999999-", 206, "bytes 0-524287/9437184",
       0, 524288},
      {"empty file", 0, std::nullopt, 200, "(none)", 0, 0},
      {"empty file with a range", 0, "bytes=0-", 200, "(none)", 0, 0},
      {"suffix range is the last bytes", kMiB, "bytes=-500", 206, "bytes 1048076-1048575/1048576",
       1048076, 500},
      {"suffix longer than the file", kMiB, "bytes=-2000000", 206, "bytes 0-524287/1048576", 0,
       524288},
      {"suffix longer than the file, small file", 1000, "bytes=-5000", 206, "bytes 0-999/1000", 0,
       1000},
      {"long suffix is capped from its start", 20 * kMiB, "bytes=-1000000", 206,
       "bytes 19971520-20495807/20971520", 19971520, 524288},
      {"suffix of one byte", kMiB, "bytes=-1", 206, "bytes 1048575-1048575/1048576", 1048575, 1},
      {"empty suffix is unsatisfiable", kMiB, "bytes=-0", 200, "(none)", 0, kMiB},
      {"empty suffix on a large file", 9 * kMiB, "bytes=-0", 206, "bytes 0-524287/9437184", 0,
       524288},
      {"suffix on an empty file", 0, "bytes=-5", 200, "(none)", 0, 0},
      {"dash alone reads from 0", kMiB, "bytes=-", 206, "bytes 0-524287/1048576", 0, 524288},
      {"junk suffix reads from 0", kMiB, "bytes=-5x", 206, "bytes 0-524287/1048576", 0, 524288},
      {"only the first of many starts", kMiB, "bytes=0-1,5-6", 206, "bytes 0-524287/1048576", 0,
       524288},
      {"second range start ignored", kMiB, "bytes=300-400,5-6", 206, "bytes 300-524587/1048576",
       300, 524288},
      {"junk numbers count as missing", kMiB, "bytes=abc-def", 206, "bytes 0-524287/1048576", 0,
       524288},
      {"other unit", kMiB, "items=0-1", 200, "(none)", 0, kMiB},
      {"prefix is case-sensitive", kMiB, "Bytes=0-1", 200, "(none)", 0, kMiB},
      {"no dash", kMiB, "bytes=5", 206, "bytes 5-524292/1048576", 5, 524288},
      {"end beyond the size", kMiB, "bytes=1048000-2000000", 206, "bytes 1048000-1048575/1048576",
       1048000, 576},
      {"end before start", kMiB, "bytes=500-100", 200, "(none)", 0, kMiB},
      {"wide range is capped", 20 * kMiB, "bytes=1000-9000000", 206,
       "bytes 1000-525287/20971520", 1000, 524288},
      {"single byte", 1, "bytes=0-0", 206, "bytes 0-0/1", 0, 1},
      {"last byte", kMiB, "bytes=1048575-", 206, "bytes 1048575-1048575/1048576", 1048575, 1},
      {"largest u64 start", kMiB, "bytes=18446744073709551615-", 200, "(none)", 0, kMiB},
      {"start past u64 counts as 0", kMiB, "bytes=99999999999999999999-5", 206,
       "bytes 0-5/1048576", 0, 6},
      {"end past u64 counts as missing", kMiB, "bytes=10-99999999999999999999", 206,
       "bytes 10-524297/1048576", 10, 524288},
      {"signed numbers do not parse", kMiB, "bytes=+5-+9", 206, "bytes 0-524287/1048576", 0,
       524288},
      {"header that is not text", kMiB, std::string("bytes=0-1\x80", 10), 200, "(none)", 0, kMiB},
      {"control character", kMiB, "bytes=0-1\n", 200, "(none)", 0, kMiB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFolder folder;
    // Only size is given, so every failure flag stays off.
    folder.add("clip.mp4", {c.size});
    // The view points into the row's own string, which lives through the call.
    std::optional<std::string_view> range;
    if (c.range) range = *c.range;
    const MediaResponse response = answer_media_request("/clip.mp4", range, folder);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(header(response, "Content-Range"), c.content_range);
    // Content-Length is expected on every row, 200s included, and always equals the body length.
    EXPECT_EQ(header(response, "Content-Length"), std::to_string(c.body_length));
    ASSERT_EQ(response.body.size(), c.body_length);
    EXPECT_TRUE(body_is_slice_from(response.body, c.body_start));
    // Files up to 8 MiB may be read in one call; larger ones only in pieces. E.g. 9 MiB gives
    // whole = 0, so the bound is 524288, while 3 MiB gives a bound of 3 MiB.
    const std::uint64_t whole = c.size <= 8 * kMiB ? c.size : 0;
    EXPECT_LE(folder.largest_read, std::max<std::uint64_t>(whole, 524288));
  }
}

TEST(MediaProtocol, SuccessfulResponsesCarryTheFourHeadersAndErrorsNone) {
  FakeFolder folder;
  folder.add("bg.webm", {1000});
  const MediaResponse whole = answer_media_request("/bg.webm", std::nullopt, folder);
  using Headers = std::vector<std::pair<std::string, std::string>>;
  // The whole vector is compared, so both the header order and the absence of extra headers
  // matter. A whole-file answer carries no Content-Range.
  EXPECT_EQ(whole.headers, (Headers{{"Content-Type", "video/webm"},
                                    {"Accept-Ranges", "bytes"},
                                    {"Access-Control-Allow-Origin", "*"},
                                    {"Content-Length", "1000"}}));

  // A partial answer puts Content-Range between the CORS header and Content-Length.
  const MediaResponse part = answer_media_request("/bg.webm", "bytes=10-19", folder);
  EXPECT_EQ(part.headers, (Headers{{"Content-Type", "video/webm"},
                                   {"Accept-Ranges", "bytes"},
                                   {"Access-Control-Allow-Origin", "*"},
                                   {"Content-Range", "bytes 10-19/1000"},
                                   {"Content-Length", "10"}}));

  // Both a bare slash and a missing file must give a non-200 status with no headers and no body.
  for (const char* path : {"/", "/missing.png"}) {
    const MediaResponse error = answer_media_request(path, std::nullopt, folder);
    EXPECT_NE(error.status, 200);
    EXPECT_TRUE(error.headers.empty());
    EXPECT_TRUE(error.body.empty());
  }
}

// Only the text after the last dot counts, compared after lower-casing. Unknown extensions, no
// extension, a trailing dot and a name that is only ".mp4" all fall back to image/png.
TEST(MediaProtocol, ContentTypeFollowsTheLowerCasedExtension) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"clip.MP4", "video/mp4"},   {"a.webm", "video/webm"},  {"a.Gif", "image/gif"},
      {"a.JPG", "image/jpeg"},     {"a.jpeg", "image/jpeg"},  {"a.webp", "image/webp"},
      {"a.svg", "image/svg+xml"},  {"a.bmp", "image/png"},    {"a.png", "image/png"},
      {"logo", "image/png"},       {"a.", "image/png"},       {".mp4", "image/png"},
      {"a.tar.mp4", "video/mp4"},  {"a.mp4.bmp", "image/png"}};
  for (const auto& [name, type] : cases) EXPECT_EQ(media_content_type(name), type) << name;

  // The same mapping reaches the response header when a file is served.
  FakeFolder folder;
  folder.add("clip.MP4", {10});
  EXPECT_EQ(header(answer_media_request("/clip.MP4", std::nullopt, folder), "Content-Type"),
            "video/mp4");
}

// Empty names, any "..", a slash after the leading ones, backslashes and an embedded NUL all get
// 400. The last check shows none of them reached open.
TEST(MediaProtocol, MalformedReferencesAre400AndNeverReachTheFolder) {
  FakeFolder folder;
  // The explicit length 8 keeps the NUL inside the string; without it the literal would end at the
  // NUL.
  for (const std::string& path : std::vector<std::string>{
           "", "/", "//", "a..b.png", "..", "/..", "/../state.json", "a/b", "/a/b.png", "a\\b",
        "\\..\\x", std::string("/a\0b.png", 8)}) {
    const MediaResponse response = answer_media_request(path, std::nullopt, folder);
    EXPECT_EQ(response.status, 400) << path;
  }
  EXPECT_TRUE(folder.opened.empty());
}

// Any number of leading slashes is stripped, and a name with none is accepted as well.
TEST(MediaProtocol, LeadingSlashesAreStrippedAndMissingFilesAre404) {
  FakeFolder folder;
  folder.add("bg_1.png", {3});
  EXPECT_EQ(answer_media_request("///bg_1.png", std::nullopt, folder).status, 200);
  EXPECT_EQ(answer_media_request("bg_1.png", std::nullopt, folder).status, 200);
  EXPECT_EQ(answer_media_request("/bg_2.png", std::nullopt, folder).status, 404);
  // The stripped name is what reaches open. A 404 still calls open, unlike a 400.
  EXPECT_EQ(folder.opened, (std::vector<std::string>{"bg_1.png", "bg_1.png", "bg_2.png"}));
}

TEST(MediaProtocol, ReadFailuresFallBackOrAnswer500) {
  struct Case {
    const char* what;
    FakeFileSpec file;
    std::optional<std::string> range;
    int status;
    std::uint64_t body_length;
  };
  // On a small file, a failed range read falls back to the whole file. On a 20 MiB file it falls
  // back to the first piece, and when that read fails too the answer is 500.
  const std::vector<Case> cases = {
      {"size unreadable", {kMiB, true}, std::nullopt, 500, 0},
      {"range read fails, whole file follows", {kMiB, false, false, true}, "bytes=100-199", 200,
       kMiB},
      {"whole-file read fails", {kMiB, false, true}, std::nullopt, 500, 0},
      {"large file, first piece fails", {20 * kMiB, false, true}, std::nullopt, 500, 0},
      {"large file, range and first piece fail", {20 * kMiB, false, true}, "bytes=100-", 500, 0},
      {"large file, range fails, first piece read", {20 * kMiB, false, false, true}, "bytes=100-",
       206, 524288},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFolder folder;
    folder.add("v.mp4", c.file);
    std::optional<std::string_view> range;
    if (c.range) range = *c.range;
    const MediaResponse response = answer_media_request("/v.mp4", range, folder);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.body.size(), c.body_length);
    // A 500 carries no headers at all.
    if (c.status == 500) {
      EXPECT_TRUE(response.headers.empty());
    }
    // A file over 8 MiB is never read whole, not even after a failed read.
    if (c.file.size > 8 * kMiB) {
      EXPECT_LE(folder.largest_read, 524288u);
    }
  }
}

// Returns an inclusive range. An empty file has none. At the top of uint64, a start equal to the
// size is refused, and a start of size - 1 is clamped to a one-byte range without wrapping.
TEST(MediaProtocol, ParsedRangesStayInsideTheFile) {
  EXPECT_EQ(parse_byte_range("bytes=0-", 0), std::nullopt);
  EXPECT_EQ(parse_byte_range("bytes=0-", 1), (ByteRange{0, 0}));
  EXPECT_EQ(parse_byte_range("bytes=18446744073709551615-18446744073709551615",
                             18446744073709551615u),
            std::nullopt);
  EXPECT_EQ(parse_byte_range("bytes=18446744073709551614-", 18446744073709551615u),
            (ByteRange{18446744073709551614u, 18446744073709551614u}));
}

// A name of nullopt means the address is refused.
struct ResolveCase {
  std::string address;  // the request path
  std::optional<std::string> name;
};

void expect_resolves(const std::string& folder, const std::vector<ResolveCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(resolve_media_reference(c.address, folder), c.name) << c.address;
  }
}

// A stored absolute path resolves to its last component only when its directory equals the media
// folder. Here that comparison counts case but collapses repeated slashes. A sibling folder
// sharing the prefix, a subfolder, "..", a backslash, a trailing slash or an appended NUL each
// refuse the address.
TEST(MediaProtocol, StoredLinuxPathsResolveToTheirNameOnlyInsideTheMediaFolder) {
  const std::string folder = "/home/ann/.local/share/Zivo/media";
  // The whole stored path is percent-encoded as a single component behind one slash, as a stored
  // address would be.
  const auto address = [](const std::string& stored) { return "/" + encode_component(stored); };
  expect_resolves(folder, {
      {"/bg_1712.png", "bg_1712.png"},
      {"bg_1712.png", "bg_1712.png"},
      {address(folder + "/bg_1712.png"), "bg_1712.png"},
      {address("/home/ann//.local/share/Zivo/media//icon_dock_1.svg"), "icon_dock_1.svg"},
      {address("/home/Ann/.local/share/Zivo/media/bg.png"), std::nullopt},
      {address("/home/ann/.local/share/Zivo/media-evil/a.png"), std::nullopt},
      {"/x/Zivo/media-evil/a.png", std::nullopt},
      {address("/home/ann/.local/share/Zivo/media/sub/a.png"), std::nullopt},
      {address("/home/ann/.local/share/Zivo/media/../state.json"), std::nullopt},
      {address("/home/ann/.local/share/Zivo/media/../media/bg.png"), std::nullopt},
      {address("/home/ann/.local/share/Zivo/media/"), std::nullopt},
      {address("/home/ann/.local/share/Zivo/media/a\\b.png"), std::nullopt},
      {address("/etc/passwd"), std::nullopt},
      {address("C:\\Users\\ann\\AppData\\Local\\Zivo\\media\\bg.png"), std::nullopt},
      {address("/home/ann/.local/share/Zivo/media/bg.png") + "%00.png", std::nullopt},
  });
  // A trailing separator on the folder does not matter.
  expect_resolves(folder + "/", {{address(folder + "/bg.png"), "bg.png"}});
}

// For a folder with a drive letter or backslashes, the match ignores case and takes either
// separator. A different drive, a sibling folder, "..", a UNC path or a POSIX path is refused.
TEST(MediaProtocol, StoredWindowsPathsCompareWithoutCaseAndWithEitherSeparator) {
  const std::string folder = "C:\\Users\\ann\\AppData\\Local\\Zivo\\media";
  const auto address = [](const std::string& stored) { return "/" + encode_component(stored); };
  expect_resolves(folder, {
      {address(folder + "\\bg_1712.png"), "bg_1712.png"},
      {"/C%3A%5CUsers%5Cann%5CAppData%5CLocal%5CZivo%5Cmedia%5Cbg_1712.png", "bg_1712.png"},
      {address("c:\\users\\ANN\\appdata\\local\\zivo\\MEDIA\\Clip.MP4"), "Clip.MP4"},
      {address("C:/Users/ann/AppData/Local/Zivo/media/bg.png"), "bg.png"},
      {address("D:\\Users\\ann\\AppData\\Local\\Zivo\\media\\bg.png"), std::nullopt},
      {address("C:\\Users\\ann\\AppData\\Local\\Zivo\\media-evil\\a.png"), std::nullopt},
      {address("C:\\Users\\ann\\AppData\\Local\\Zivo\\media\\..\\state.json"), std::nullopt},
      {address("C:\\Users\\ann\\AppData\\Local\\Zivo\\media\\a..b.png"), std::nullopt},
      {address("\\\\srv\\share\\Zivo\\media\\bg.png"), std::nullopt},
      {address("/home/ann/.local/share/Zivo/media/bg.png"), std::nullopt},
  });
  // A UNC folder is matched the same way, ignoring case; a file in its parent is refused.
  expect_resolves("\\\\srv\\share\\Zivo\\media",
                  {{address("\\\\srv\\share\\zivo\\media\\bg.png"), "bg.png"},
                   {address("\\\\srv\\share\\Zivo\\bg.png"), std::nullopt}});
}

// Escapes are decoded before the checks, so %2e%2e, %2F, %5C and %00 are refused just like their
// literal forms, and so is "..%".
TEST(MediaProtocol, EncodedTraversalSeparatorsAndNulAreRefused) {
  const std::string folder = "/home/ann/.local/share/Zivo/media";
  expect_resolves(folder, {
      {"/%2e%2e", std::nullopt},
      {"/%2E%2E%2F", std::nullopt},
      {"/%2e%2e%2fstate.json", std::nullopt},
      {"/..%2Fstate.json", std::nullopt},
      {"/a%2Fb", std::nullopt},
      {"/%5C", std::nullopt},
      {"/a%5Cb.png", std::nullopt},
      {"/%00", std::nullopt},
      {"/bg.png%00.exe", std::nullopt},
      {"/..%", std::nullopt},
      {"/", std::nullopt},
      {"//", std::nullopt},
      {"", std::nullopt},
      // Encoded bare names are decoded once; malformed escapes leave the name literal.
      {"/bg%201.png", "bg 1.png"},
      {"/%252e%252e", "%2e%2e"},
      {"/bg%2x.png", "bg%2x.png"},
      {"/50%.png", "50%.png"},
  });
}

// The stored path resolves to bg_1712.mp4, which is then served with the range. An address outside
// the folder gets 400, and the opened log shows only the first request reached open.
TEST(MediaProtocol, AnAddressBuiltFromAStoredPathServesTheStagedFile) {
  const std::string folder_path = "/home/ann/.local/share/Zivo/media";
  FakeFolder folder;
  folder.add("bg_1712.mp4", {2000});
  const std::string address = "/" + encode_component(folder_path + "/bg_1712.mp4");

  const MediaResponse response =
      answer_media_address(address, "bytes=100-199", folder_path, folder);
  EXPECT_EQ(response.status, 206);
  EXPECT_EQ(header(response, "Content-Type"), "video/mp4");
  EXPECT_TRUE(body_is_slice_from(response.body, 100));

  const MediaResponse refused =
      answer_media_address("/%2Fetc%2Fbg_1712.mp4", std::nullopt, folder_path, folder);
  EXPECT_EQ(refused.status, 400);
  EXPECT_TRUE(refused.headers.empty());
  EXPECT_EQ(folder.opened, (std::vector<std::string>{"bg_1712.mp4"}));
}

}  // namespace
}  // namespace zivo
