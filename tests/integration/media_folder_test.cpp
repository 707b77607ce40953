/*
 * Tests serve_media against a throwaway folder tree under the system temp directory. Each test
 * stages files inside media_, next to decoys that all hold the same secret bytes: a sibling folder
 * whose name starts with "media", a folder outside, and a state file one level up. It then calls
 * serve_media and checks status, headers and body. The fixture builds the tree fresh in SetUp and
 * removes it in TearDown, so tests share no files. Helpers turn a stored filesystem path into a
 * request address and make byte patterns in which a misplaced range shows.
 */
#include "app/media_folder.h"

#include <gtest/gtest.h>

#include "../support/uri_component.h"

#include <atomic>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include "../support/file_text.h"

namespace zivo {
namespace {

namespace fs = std::filesystem;

// Returns the value of the first header whose name matches exactly, case included; "(none)" marks
// absence so a failed expectation prints something readable instead of an empty string.
std::string header(const MediaResponse& response, const std::string& name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return "(none)";
}

using zivo::test::encode_component;

// Builds the address a client uses for a file named by its full stored path: the whole UTF-8 path
// as one percent-encoded component after a leading slash, so its separators arrive escaped rather
// than as path segments.
std::string address_of(const fs::path& stored) {
  const std::u8string text = stored.u8string();
  return "/" + encode_component(std::string(text.begin(), text.end()));
}

using test::write_file;

// Bytes repeat every 251 positions, so a slice taken from the wrong offset rarely matches; index 0
// gives 7, index 1 gives 38, index 8 gives 255 % 251 = 4.
std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + 7) % 251);
  return bytes;
}

class MediaFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // The random suffix keeps separate runs from sharing one tree.
    root_ = fs::temp_directory_path() / ("zivo-media-test-" + std::to_string(random()));
    media_ = root_ / "Zivo" / "media";
    fs::create_directories(media_);
    // "media-evil" begins with the media folder's full path as a string, so it catches a
    // containment check done by string prefix rather than by path component.
    fs::create_directories(root_ / "Zivo" / "media-evil");
    fs::create_directories(root_ / "outside");
    // Every decoy holds kSecret, so any response whose body equals it proves a file outside media_
    // was read.
    write_file(root_ / "outside" / "secret.png", kSecret);
    write_file(root_ / "Zivo" / "media-evil" / "a.png", kSecret);
    write_file(root_ / "Zivo" / "state.json", kSecret);
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Serves against media_; range is the raw Range header value and is absent when nullopt.
  MediaResponse get(const std::string& path, std::optional<std::string_view> range = std::nullopt) {
    return serve_media(media_, path, range);
  }

  static constexpr const char* kSecret = "secret-bytes";
  fs::path root_;
  fs::path media_;
};

TEST_F(MediaFolderTest, ServesAStagedFileByNameAndByItsStoredPath) {
  const std::string content = patterned(3000);
  write_file(media_ / "bg_1712.png", content);

  // Both the bare file name and the full stored path must reach the same file.
  const std::string stored_address = address_of(media_ / "bg_1712.png");
  for (const std::string& path : {std::string("/bg_1712.png"), stored_address}) {
    SCOPED_TRACE(path);
    const MediaResponse whole = get(path);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, content);
    EXPECT_EQ(header(whole, "Content-Length"), "3000");

    // Range ends are inclusive, so 100-199 is 100 bytes.
    const MediaResponse part = get(path, "bytes=100-199");
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(header(part, "Content-Range"), "bytes 100-199/3000");
    EXPECT_EQ(part.body, content.substr(100, 100));
  }
}

TEST_F(MediaFolderTest, LargeFilesComeBackInPiecesOfAtMost512KiB) {
  const std::string head = patterned(1000);
  write_file(media_ / "bg.mp4", head);
  fs::resize_file(media_ / "bg.mp4", 20 * 1024 * 1024);  // sparse: costs no disk
  write_file(media_ / "idle.mp4", "");
  fs::resize_file(media_ / "idle.mp4", 9 * 1024 * 1024);

  // An open range from 0 is capped at 512 KiB: 524288 bytes, last index 524287, while the total
  // still reports the full 20 MiB = 20971520.
  const MediaResponse open_range = get("/bg.mp4", "bytes=0-");
  EXPECT_EQ(open_range.status, 206);
  EXPECT_EQ(header(open_range, "Content-Range"), "bytes 0-524287/20971520");
  ASSERT_EQ(open_range.body.size(), 524288u);
  EXPECT_EQ(open_range.body.substr(0, 1000), head);

  // Starting at 20971000 leaves 520 bytes (last index 20971519), under the cap, so the whole tail
  // comes back; the region added by the resize reads as zeros.
  const MediaResponse tail = get("/bg.mp4", "bytes=20971000-");
  EXPECT_EQ(tail.status, 206);
  EXPECT_EQ(header(tail, "Content-Range"), "bytes 20971000-20971519/20971520");
  EXPECT_EQ(tail.body, std::string(520, '\0'));

  // Even with no Range header a 9 MiB file answers 206 with only the first piece.
  const MediaResponse no_range = get("/idle.mp4");
  EXPECT_EQ(no_range.status, 206);
  EXPECT_EQ(header(no_range, "Content-Range"), "bytes 0-524287/9437184");
  EXPECT_EQ(no_range.body.size(), 524288u);
}

TEST_F(MediaFolderTest, AnEmptyFileIs200WithNoBody) {
  write_file(media_ / "empty.gif", "");
  // An empty file answers a plain 200 with length 0 even when a range is asked for; the type
  // follows the .gif extension.
  const MediaResponse response = get("/empty.gif", "bytes=0-");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(header(response, "Content-Length"), "0");
  EXPECT_EQ(header(response, "Content-Type"), "image/gif");
  EXPECT_TRUE(response.body.empty());
}

TEST_F(MediaFolderTest, NothingOutsideTheMediaFolderIsEverServed) {
  write_file(media_ / "bg.png", "inside");
  // Covers plain and percent-encoded dot segments in both letter cases, encoded forward and back
  // slashes, an embedded NUL, a file one level up, drive-relative names, the full stored path of
  // each decoy including ones that climb out through "..", and a path relative to the working
  // directory.
  const std::vector<std::string> addresses = {
      "/../outside/secret.png",
      "/..%2F..%2Foutside%2Fsecret.png",
      "/%2e%2e%2f%2e%2e%2foutside%2fsecret.png",
      "/%2E%2E%2F",
      "/%2e%2e",
      "/outside%2Fsecret.png",
      "/outside%5Csecret.png",
      "/%5C",
      "/secret.png%00",
      "/%00",
      "/state.json",
      "/C:secret.png",  // drive-relative on Windows
      "/C%3Asecret.png",
      address_of(root_ / "outside" / "secret.png"),
      address_of(root_ / "Zivo" / "state.json"),
      address_of(root_ / "Zivo" / "media-evil" / "a.png"),
      address_of(media_ / ".." / "state.json"),
      address_of(media_ / "sub" / ".." / ".." / "state.json"),
      "/" + encode_component(fs::relative(root_ / "outside" / "secret.png", fs::current_path())
                                 .generic_string()),
  };
  for (const auto& address : addresses) {
    const MediaResponse response = get(address);
    // Either refusal status is accepted, but a refusal must carry no body and no headers, so
    // nothing about the target's size or type comes back.
    EXPECT_TRUE(response.status == 400 || response.status == 404)
        << address << " answered " << response.status;
    EXPECT_TRUE(response.body.empty()) << address;
    EXPECT_TRUE(response.headers.empty()) << address;
  }
}

TEST_F(MediaFolderTest, SymlinksInTheMediaFolderAreNotFollowed) {
  std::error_code error;
  // The first link doubles as a probe: where symlinks cannot be made the whole test is skipped.
  fs::create_symlink(root_ / "outside" / "secret.png", media_ / "link.png", error);
  if (error) GTEST_SKIP() << "symlinks unavailable: " << error.message();
  write_file(media_ / "real.png", "inside");
  fs::create_symlink(media_ / "real.png", media_ / "inner_link.png");
  fs::create_directory_symlink(root_ / "outside", media_ / "dir");

  EXPECT_EQ(get("/link.png").status, 404);
  EXPECT_EQ(get(address_of(media_ / "link.png")).status, 404);
  // A link is refused even when its target lies inside the folder, so refusal does not depend on
  // where the link points.
  EXPECT_EQ(get("/inner_link.png").status, 404);
  // Reaching a file through a linked directory needs a separator in the name, which is refused as
  // 400 before any lookup, in both address forms.
  EXPECT_EQ(get("/dir%2Fsecret.png").status, 400);
  EXPECT_EQ(get(address_of(media_ / "dir" / "secret.png")).status, 400);
  EXPECT_EQ(get("/real.png").status, 200);
}

// A name checked and then opened can be swapped for a symlink in between; the swap happens here
// as fast as it can while the same name is requested.
TEST_F(MediaFolderTest, AFileSwappedForASymlinkWhileItIsRequestedNeverLeadsOutside) {
  const fs::path secret = root_ / "outside" / "secret.png";
  std::error_code error;
  // The probe link is made and removed only to learn whether symlinks can be made here.
  fs::create_symlink(secret, media_ / "probe.png", error);
  if (error) GTEST_SKIP() << "symlinks unavailable: " << error.message();
  fs::remove(media_ / "probe.png");
  write_file(media_ / "pristine.png", "inside");
  // clip.png starts as a plain copy of pristine.png.
  fs::copy_file(media_ / "pristine.png", media_ / "clip.png");

  std::atomic<bool> done{false};
  std::atomic<long> swaps{0};
  // The swapper keeps turning clip.png into a symlink to the secret and back into a hard link to
  // pristine.png. Each new entry is made under another name and renamed over clip.png, so the name
  // stays present and changes kind in one step; errors are ignored so the loop keeps going.
  std::thread swapper([&] {
    while (!done) {
      std::error_code ignored;
      fs::create_symlink(secret, media_ / "next_link.png", ignored);
      fs::rename(media_ / "next_link.png", media_ / "clip.png", ignored);
      fs::create_hard_link(media_ / "pristine.png", media_ / "next_file.png", ignored);
      fs::rename(media_ / "next_file.png", media_ / "clip.png", ignored);
      ++swaps;
    }
  });
  // Enough requests to catch the old check-then-open race many times over, and at least one answer
  // of each kind so the swap is known to have raced the requests; the cap only guards a stuck run.
  constexpr long kMinRequests = 20'000;
  constexpr long kMaxRequests = 2'000'000;
  long requests = 0, served = 0, refused = 0, leaked = 0;
  // Runs at least kMinRequests, then goes on until both a served and a refused answer have been
  // seen, stopping at kMaxRequests.
  while (requests < kMaxRequests && (requests < kMinRequests || served == 0 || refused == 0)) {
    const MediaResponse response = get("/clip.png");
    ++requests;
    // A body equal to the secret counts as a leak whatever the status.
    if (response.body == kSecret) ++leaked;
    if (response.status == 200 && response.body == "inside") ++served;
    if (response.status == 404) ++refused;
  }
  // done is set before join so the swapper's loop ends.
  done = true;
  swapper.join();
  EXPECT_EQ(leaked, 0) << "of " << requests << " requests";
  EXPECT_GT(served, 0) << "of " << requests << " requests, " << swaps << " swaps";
  EXPECT_GT(refused, 0) << "of " << requests << " requests, " << swaps << " swaps";
}

TEST_F(MediaFolderTest, EntriesThatAreNotRegularFilesAre404) {
  fs::create_directory(media_ / "folder.png");
  EXPECT_EQ(get("/folder.png").status, 404);
  // "/." names the media folder itself, a directory.
  EXPECT_EQ(get("/.").status, 404);

  // Opening a FIFO for reading would wait for a writer and hold the worker forever.
  const fs::path fifo = media_ / "pipe.mp4";
  // The FIFO is made with the shell's mkfifo; if that fails the rest is skipped.
  if (std::system(("mkfifo '" + fifo.string() + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "mkfifo unavailable";
  }
  std::atomic<int> status{0};
  // The request runs on its own thread so a blocking open cannot hang the test; status 0 means no
  // answer yet.
  std::thread request([&] { status = get("/pipe.mp4").status; });
  // Waits at most 500 × 10 ms = 5 s.
  for (int i = 0; i < 500 && status == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (status == 0) {
    // Unblock the stuck reader so the test can end, then fail.
    std::ofstream(fifo) << "x";
  }
  request.join();
  // Whether it answered in time or was unblocked, the answer must be 404.
  EXPECT_EQ(status, 404);
}

TEST_F(MediaFolderTest, AMissingMediaFolderIsCreatedOnDemand) {
  fs::remove_all(media_);
  // serve_media recreates the removed folder and still answers 404 for the absent file.
  EXPECT_EQ(get("/bg.png").status, 404);
  EXPECT_TRUE(fs::is_directory(media_));
}

TEST_F(MediaFolderTest, ParallelRequestsForOneFileEachGetTheirOwnBytes) {
  const std::string content = patterned(64 * 1024);
  write_file(media_ / "clip.webm", content);
  std::vector<std::thread> workers;
  std::atomic<int> wrong{0};
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < 50; ++i) {
        // Worker w, request i starts at (w*50+i)*300; the highest, w=3 and i=49, starts at 59700
        // and ends at 59999, inside the 65536-byte file, so all 200 ranges are distinct, none
        // overlap and none is clipped.
        const std::size_t start = static_cast<std::size_t>((w * 50 + i) * 300);
        const std::string range =
            "bytes=" + std::to_string(start) + "-" + std::to_string(start + 299);
        const MediaResponse response = serve_media(media_, "/clip.webm", range);
        // Counts any reply with the wrong status or bytes from some other range.
        if (response.status != 206 || response.body != content.substr(start, 300)) ++wrong;
      }
    });
  }
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace zivo
