// state.json on a real file system: the replacing writer, the start-up load, the store's writer
// under concurrent saves, and a writer process killed at random moments.
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/state_store.h"
#include "ports/files.h"
#include "../../support/file_text.h"

// The process environment, copied by start_crash_child into the child's environment.
extern char** environ;

namespace zivo {
namespace {

namespace fs = std::filesystem;

// When this variable is set, the test program acts as the crash child instead of running tests.
constexpr const char* kCrashChildVariable = "ZIVO_STATE_CRASH_CHILD";

using test::read_file;

// Writes the bytes directly, without the replacing writer, to set up a file as if it had been
// edited by hand.
void write_plain(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Sorted so that comparisons with expected lists do not depend on directory order.
std::vector<std::string> file_names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A document whose size and content both depend on `n`, big enough that a write takes a while.
ZivoPersistedState numbered_document(std::uint32_t n) {
  ZivoPersistedState state;
  state.completed_focus_sessions = n;
  // The note is 200000 + (n % 97) * 1000 bytes of one letter: n = 3 gives 203000 copies of 'd'.
  state.widgets.quick_note = std::string(200000 + (n % 97) * 1000, static_cast<char>('a' + n % 26));
  state.todos.clear();
  for (std::uint32_t i = 0; i < n % 40; ++i) state.todos.push_back({"t" + std::to_string(i), "task", i % 2 == 0, n});
  return state;
}

// Runs each job on its own thread and joins them all when it goes away.
class Threads {
 public:
  // Joins every thread started; in the tests it is declared before the store, so it is destroyed
  // after the store.
  ~Threads() {
    for (auto& thread : threads_) thread.join();
  }
  // The store starts background jobs through this function; each job gets a new thread, and the
  // lock lets several threads call write_async.
  StateStore::BackgroundRunner runner() {
    return [this](std::function<void()> job) {
      const std::lock_guard lock(mutex_);
      threads_.emplace_back(std::move(job));
    };
  }

 private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

class TempFolder : public ::testing::Test {
 protected:
  // mkdtemp replaces XXXXXX in the buffer with a unique name and creates the folder.
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "zivo-state-XXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  ~TempFolder() override { fs::remove_all(folder_); }

  fs::path state_file() const { return folder_ / "state.json"; }
  fs::path folder_;
};

// --- the replacing writer --------------------------------------------------------------------------

using WriteFileReplacing = TempFolder;

TEST_F(WriteFileReplacing, CreatesThenReplacesTheWholeFileLeavingNoTemporaryFile) {
  // A long text first and then a shorter one, so any leftover tail of the old contents would show.
  ASSERT_TRUE(write_file_replacing(state_file(), std::string(50000, 'x')));
  EXPECT_EQ(read_file(state_file()), std::string(50000, 'x'));
  ASSERT_TRUE(write_file_replacing(state_file(), "short"));
  EXPECT_EQ(read_file(state_file()), "short");
  // Writing an empty text must give an empty file, not keep the old one.
  ASSERT_TRUE(write_file_replacing(state_file(), ""));
  EXPECT_EQ(read_file(state_file()), "");
  // Only state.json is left, so no temporary file remains.
  EXPECT_EQ(file_names(folder_), std::vector<std::string>{"state.json"});
}

TEST_F(WriteFileReplacing, FailureNamesTheFileAndLeavesNoTemporaryFile) {
  const fs::path missing = folder_ / "missing" / "state.json";
  const Status no_folder = write_file_replacing(missing, "{}");
  ASSERT_FALSE(no_folder.ok());
  // The error names the file, then gives the system's reason after ": ".
  EXPECT_EQ(no_folder.error(), "Failed to write " + missing.string() + ": No such file or directory");

  // A folder in the way fails only at the rename, after the temporary file was written.
  fs::create_directories(state_file() / "occupied");
  // state.json is now a folder that is not empty, so the rename cannot replace it.
  const Status blocked = write_file_replacing(state_file(), "{}");
  ASSERT_FALSE(blocked.ok());
  // rfind(..., 0) == 0 tests only the prefix, since the system's reason text is not fixed here.
  EXPECT_EQ(blocked.error().rfind("Failed to write " + state_file().string() + ": ", 0), 0u) << blocked.error();
  // The temporary file is removed after the failed rename.
  EXPECT_EQ(file_names(folder_), std::vector<std::string>{"state.json"});
}

// --- the start-up load -----------------------------------------------------------------------------

using StateFileLoad = TempFolder;

TEST_F(StateFileLoad, MissingFileGivesTheDefaultDocumentAndCreatesNothing) {
  // The loader falls back to the defaults, while read_state_file reports the failure.
  EXPECT_EQ(load_state_file(state_file()), default_state());
  const auto read = read_state_file(state_file());
  ASSERT_FALSE(read.ok());
  // A missing file gives an error with no reason after the path.
  EXPECT_EQ(read.error(), "Failed to read " + state_file().string());
  EXPECT_TRUE(file_names(folder_).empty());
}

TEST_F(StateFileLoad, InvalidFilesGiveTheDefaultDocumentAndStayOnDiskUntouched) {
  const std::string invalid[] = {
      R"({"todos": [{"id": "a", "text": "b"}], "quiet_mode": true})",
      R"({"quiet_mode": true, "quiet_mode": true})",
      "{\"quiet_mode\": true}\n}",
      "{\"widgets\": {\"quick_note\": \"\xFF\"}}",
      std::string(write_state_text(numbered_document(3))).substr(0, 5000),  // a truncated file
  };
  for (const auto& text : invalid) {
    write_plain(state_file(), text);
    EXPECT_EQ(load_state_file(state_file()), default_state()) << text;
    const auto read = read_state_file(state_file());
    ASSERT_FALSE(read.ok());
    // Every error starts with the path followed by ": ".
    EXPECT_EQ(read.error().rfind(state_file().string() + ": ", 0), 0u) << read.error();
    // The rejected file stays on disk byte for byte; loading neither rewrites nor moves it.
    EXPECT_EQ(read_file(state_file()), text);
  }
}

TEST_F(StateFileLoad, ValidFileLoadsWithABlankFeedReplacedAndOtherFeedsKept) {
  // A feed URL of blanks and a tab counts as blank and becomes kDefaultFeedUrl, while auto_check
  // keeps its value.
  write_plain(state_file(), R"({"quiet_mode": true, "updater": {"feed_url": " \t ", "auto_check": false}})");
  auto state = load_state_file(state_file());
  EXPECT_TRUE(state.quiet_mode);
  EXPECT_EQ(state.updater.feed_url, kDefaultFeedUrl);
  EXPECT_FALSE(state.updater.auto_check);

  write_plain(state_file(), R"({"updater": {"feed_url": "https://feed.example.test/latest.json"}})");
  EXPECT_EQ(load_state_file(state_file()).updater.feed_url, "https://feed.example.test/latest.json");
}

// --- the store -------------------------------------------------------------------------------------

using StateStoreFile = TempFolder;

// Collects write results; waits until `count` of them arrived.
class Results {
 public:
  // Records "" for success or the error text, in completion order, and wakes wait_for.
  StateStore::WriteDone callback() {
    return [this](Status status) {
      const std::lock_guard lock(mutex_);
      statuses_.push_back(status.ok() ? std::string() : status.error());
      changed_.notify_all();
    };
  }
  // Blocks until at least count results have arrived, then returns a copy of all of them.
  std::vector<std::string> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return statuses_.size() >= count; });
    return statuses_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> statuses_;
};

// Four threads save 25 times each, mixing whole replacements with edits; all 100 writes must
// succeed and the file must end up holding the last document in memory.
TEST_F(StateStoreFile, ConcurrentSavesEndWithTheLastDocumentInMemoryOnDisk) {
  Results results;
  {
    Threads threads;
    // The store lives inside the block, after threads, so it is destroyed first and the threads
    // are joined at the block's end.
    StateStore store(state_file(), default_state(), threads.runner());
    constexpr int kSavers = 4;
    constexpr int kSavesEach = 25;
    std::vector<std::thread> savers;
    for (int t = 0; t < kSavers; ++t) {
      savers.emplace_back([&, t] {
        for (int i = 0; i < kSavesEach; ++i) {
          // i % 5 == 4 holds for i = 4, 9, 14, 19 and 24: five edits per thread.
          if (i % 5 == 4) {
            store.edit([&](ZivoPersistedState& state) { state.focus_minutes = static_cast<std::uint32_t>(t); });
          } else {
            store.replace(numbered_document(static_cast<std::uint32_t>(t * 1000 + i)));
          }
          store.write_async(results.callback());
        }
      });
    }
    for (auto& saver : savers) saver.join();
    const auto statuses = results.wait_for(kSavers * kSavesEach);
    // 100 empty strings mean that every write succeeded.
    EXPECT_EQ(statuses, std::vector<std::string>(kSavers * kSavesEach));
    // Once every callback has run, the file holds the serialized current snapshot, so the newest
    // document reached the disk.
    EXPECT_EQ(read_file(state_file()), write_state_text(store.snapshot()));
    EXPECT_EQ(load_state_file(state_file()), store.snapshot());
  }
  // Checked after the block, once every writer thread has been joined.
  EXPECT_EQ(file_names(folder_), std::vector<std::string>{"state.json"});
}

TEST_F(StateStoreFile, RequestsDuringAWriteShareOneFollowUpWriteOfTheNewestDocument) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> first_started;
  std::mutex written_mutex;
  std::vector<std::string> written;
  // Stands in for the file writer: it records every text, blocks the first call until released,
  // and fails every later call with "disk full".
  const auto gated_writer = [&](const fs::path&, std::string_view bytes) -> Status {
    std::size_t call = 0;
    {
      const std::lock_guard lock(written_mutex);
      written.emplace_back(bytes);
      call = written.size();
    }
    if (call == 1) {
      first_started.set_value();
      released.wait();
      return ok_status();
    }
    return fail("disk full");
  };

  Results results;
  Threads threads;
  StateStore store(state_file(), numbered_document(1), threads.runner(), gated_writer);
  store.write_async(results.callback());
  // Edits start only once the first write is inside the writer.
  first_started.get_future().wait();

  // The writer is stuck in file I/O; the document must stay usable meanwhile.
  auto edits = std::async(std::launch::async, [&] {
    EXPECT_EQ(store.snapshot(), numbered_document(1));
    store.replace(numbered_document(2));
    store.write_async(results.callback());
    store.edit([](ZivoPersistedState& state) { state.quiet_mode = true; });
    store.write_async(results.callback());
    store.write_async(results.callback());
  });
  const bool edited_during_write = edits.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  // Released whether or not the edits finished, so the blocked writer can return.
  release.set_value();
  ASSERT_TRUE(edited_during_write) << "the lock was held across file I/O";

  const auto statuses = results.wait_for(4);
  // The three requests made during the first write are answered together by one follow-up write,
  // which fails.
  EXPECT_EQ(statuses, (std::vector<std::string>{"", "disk full", "disk full", "disk full"}));
  ZivoPersistedState last = numbered_document(2);
  last.quiet_mode = true;
  const std::lock_guard lock(written_mutex);
  // Two writes only: the first document and the newest one, so numbered_document(2) alone was
  // never written.
  EXPECT_EQ(written, (std::vector<std::string>{write_state_text(numbered_document(1)), write_state_text(last)}));
}

TEST_F(StateStoreFile, FailedWriteIsReportedWhileMemoryKeepsTheNewDocument) {
  Results results;
  Threads threads;
  const fs::path unreachable = folder_ / "missing" / "state.json";
  // The parent folder does not exist, so the write fails.
  StateStore store(unreachable, default_state(), threads.runner());
  store.replace(numbered_document(5));
  store.write_async(results.callback());
  EXPECT_EQ(results.wait_for(1), std::vector<std::string>{"Failed to write " + unreachable.string() +
                                                          ": No such file or directory"});
  // A failed write does not roll back the document in memory.
  EXPECT_EQ(store.snapshot(), numbered_document(5));
}

TEST_F(StateStoreFile, AWriterThatCannotStartFailsItsWaitersAndTheNextSaveStillWrites) {
  Results results;
  Threads threads;
  bool refuse = true;
  auto runner = threads.runner();
  // While refuse is set, the runner throws as if no thread could be created; the store must catch
  // it and fail the waiting request.
  StateStore store(state_file(), numbered_document(6), [&](std::function<void()> job) {
    if (refuse) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    runner(std::move(job));
  });
  store.write_async(results.callback());
  EXPECT_EQ(results.wait_for(1).at(0),
            "Failed to write " + state_file().string() + ": the background writer could not be started");
  refuse = false;
  store.write_async(results.callback());
  // Once jobs can start again, the next request starts a writer and succeeds.
  EXPECT_EQ(results.wait_for(2).at(1), "");
  // The document stayed in memory through the failure and is written now.
  EXPECT_EQ(load_state_file(state_file()), numbered_document(6));
}

// Collects the store's diagnostic lines.
class DiagLines {
 public:
  // The store may call the sink from its writer thread, so each line is appended under the lock.
  std::function<void(const std::string&)> sink() {
    return [this](const std::string& line) {
      const std::lock_guard lock(mutex_);
      lines_.push_back(line);
    };
  }
  std::vector<std::string> lines() {
    const std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Names of the invalid files kept aside, recognized by the prefix "state.invalid-".
std::vector<std::string> invalid_kept(const fs::path& folder) {
  std::vector<std::string> kept;
  for (const auto& name : file_names(folder)) {
    if (name.rfind("state.invalid-", 0) == 0) kept.push_back(name);
  }
  return kept;
}

// Before its first write, the store moves an invalid state.json aside and reports it in one
// diagnostic line; a second write keeps nothing more.
TEST_F(StateStoreFile, AnInvalidFileIsKeptBesideItBeforeTheFirstWriteWithOneDiagnosticLine) {
  const std::string invalid[] = {
      "{\"quiet_mode\": true,}",                   // a stray comma from a hand edit
      "\xEF\xBB\xBF{\"quiet_mode\": true}",         // a byte-order mark an editor added
  };
  for (const auto& text : invalid) {
    SCOPED_TRACE(text);
    // Empties the folder, so files kept for the previous text do not count.
    for (const auto& name : file_names(folder_)) fs::remove(folder_ / name);
    write_plain(state_file(), text);
    // Confirms that the loader rejects the text, so the store has an invalid file to keep.
    ASSERT_EQ(load_state_file(state_file()), default_state());

    Results results;
    DiagLines diag;
    Threads threads;
    StateStore store(state_file(), default_state(), threads.runner());
    store.set_diag(diag.sink());
    store.replace(numbered_document(7));
    store.write_async(results.callback());
    ASSERT_EQ(results.wait_for(1), std::vector<std::string>{""});
    // The second save shows that the file is kept aside once, not on every write.
    store.replace(numbered_document(8));
    store.write_async(results.callback());
    ASSERT_EQ(results.wait_for(2), (std::vector<std::string>{"", ""}));

    EXPECT_EQ(read_file(state_file()), write_state_text(numbered_document(8)));
    const auto kept = invalid_kept(folder_);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read_file(folder_ / kept[0]), text);
    const auto lines = diag.lines();
    ASSERT_EQ(lines.size(), 1u);
    // The line reads "state.json was not a valid document (<reason>); kept as <name>".
    EXPECT_EQ(lines[0].rfind("state.json was not a valid document (", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("); kept as " + kept[0]), std::string::npos) << lines[0];
  }
}

TEST_F(StateStoreFile, AValidOrMissingFileIsReplacedWithoutKeepingAnything) {
  // With a valid file and with no file at all, nothing is kept aside and no diagnostic line is
  // written.
  for (const bool exists : {true, false}) {
    if (exists) write_plain(state_file(), R"({"quiet_mode": true})");
    DiagLines diag;
    Results results;
    Threads threads;
    StateStore store(state_file(), default_state(), threads.runner());
    store.set_diag(diag.sink());
    store.write_async(results.callback());
    ASSERT_EQ(results.wait_for(1), std::vector<std::string>{""});
    EXPECT_TRUE(diag.lines().empty());
    EXPECT_EQ(file_names(folder_), std::vector<std::string>{"state.json"});
    // Removed so the next case starts without a file.
    fs::remove(state_file());
  }
}

TEST_F(StateStoreFile, OnlyTheNewestInvalidFilesAreKept) {
  for (const char* name : {"state.invalid-100.json", "state.invalid-200.json", "state.invalid-300.json"}) {
    write_plain(folder_ / name, "old");
  }
  write_plain(state_file(), "not json");
  // The second argument becomes the number in the kept name: 400 gives state.invalid-400.json.
  const auto line = keep_invalid_state_file(state_file(), 400);
  ASSERT_TRUE(line);
  EXPECT_NE(line->find("kept as state.invalid-400.json"), std::string::npos) << *line;
  // With four kept files, the one with the lowest number, 100, is removed and three are left.
  EXPECT_EQ(invalid_kept(folder_),
            (std::vector<std::string>{"state.invalid-200.json", "state.invalid-300.json", "state.invalid-400.json"}));
  EXPECT_EQ(read_file(folder_ / "state.invalid-400.json"), "not json");
  // The invalid file is moved, not copied.
  EXPECT_FALSE(fs::exists(state_file()));

  // Twice in one second: the second one gets a number instead of replacing the first.
  write_plain(state_file(), "also not json");
  ASSERT_TRUE(keep_invalid_state_file(state_file(), 400));
  EXPECT_EQ(read_file(folder_ / "state.invalid-400-2.json"), "also not json");
  EXPECT_EQ(read_file(folder_ / "state.invalid-400.json"), "not json");
}

// --- a writer killed mid-write ---------------------------------------------------------------------

// The child side of the crash test: this same program started again with kCrashChildVariable set to
// "<file>:<first number>". It saves numbered documents through a store until it is killed.
[[noreturn]] void run_crash_child(const std::string& child_args) {
  // Splitting at the last colon keeps any colon inside the path: "/tmp/s/state.json:100000" gives
  // the path and 100000.
  const auto colon = child_args.rfind(':');
  const fs::path file = child_args.substr(0, colon);
  auto n = static_cast<std::uint32_t>(std::stoul(child_args.substr(colon + 1)));
  // Threads are detached because the child never returns; it only ends when it is killed.
  StateStore store(file, default_state(), [](std::function<void()> job) { std::thread(std::move(job)).detach(); });
  while (true) {
    store.replace(numbered_document(n++));
    auto done = std::make_shared<std::promise<Status>>();
    // Waits for each write before the next replace, so the documents reach the disk in order; a
    // failed write ends the child with exit code 3.
    store.write_async([done](Status status) { done->set_value(std::move(status)); });
    if (!done->get_future().get().ok()) _exit(3);
  }
}

// Runs during static initialization, before any test, so the child process never runs tests; in
// the parent it is false.
const bool kIsCrashChild = [] {
  if (const char* child_args = std::getenv(kCrashChildVariable)) run_crash_child(child_args);
  return false;
}();

pid_t start_crash_child(const fs::path& file, std::uint32_t first) {
  std::vector<std::string> variables;
  // The child gets the parent's whole environment plus the variable naming its file and first
  // number.
  for (char** entry = environ; *entry != nullptr; ++entry) variables.emplace_back(*entry);
  variables.push_back(std::string(kCrashChildVariable) + "=" + file.string() + ":" + std::to_string(first));
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  // /proc/self/exe starts this same test program again; the arrays are writable because
  // posix_spawn takes char* arguments.
  char program[] = "/proc/self/exe";
  char* argv[] = {program, nullptr};
  pid_t pid = -1;
  // Returns -1 when spawning fails, which the caller's ASSERT_GT catches.
  if (posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()) != 0) return -1;
  return pid;
}

// Every observer of the file, including one reading while the writer runs, sees a whole document.
std::uint32_t read_whole_numbered_document(const fs::path& file) {
  // Parses the whole file, so a torn write shows up as a parse error or a mismatch.
  const auto state = read_state_text(read_file(file));
  EXPECT_TRUE(state.ok()) << state.error();
  // On a parse failure 0 is returned, which is below every round's first number.
  if (!state.ok()) return 0;
  const std::uint32_t n = state.value().completed_focus_sessions;
  // The whole document is compared with numbered_document(n), not just its number.
  EXPECT_EQ(state.value(), numbered_document(n));
  return n;
}

TEST_F(StateStoreFile, AWriterKilledAtAnyMomentLeavesACompleteDocument) {
  ASSERT_FALSE(kIsCrashChild);
  // Round 1 starts from document 0, so its first read already parses.
  ASSERT_TRUE(write_file_replacing(state_file(), write_state_text(numbered_document(0))));

  // The seed is traced so that a failing run's kill timings can be repeated with the same seed.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_ms(0, 120);

  for (std::uint32_t round = 1; round <= 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // First numbers run from 100000 to 1200000, so a number of at least first shows that this
    // round's child has saved, as long as no child saves 100000 times.
    const std::uint32_t first = round * 100000;
    const pid_t child = start_crash_child(state_file(), first);
    ASSERT_GT(child, 0);
    // Kill only once the child is busy saving, at a random point of its write cycle.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 2 ms until this child's first document is on disk, for at most 30 seconds or
    // until a check has failed.
    while (read_whole_numbered_document(state_file()) < first && std::chrono::steady_clock::now() < give_up &&
           !HasFailure()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A further 0 to 120 ms puts the kill at a random point in the child's write cycle.
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int wait_status = 0;
    ASSERT_EQ(waitpid(child, &wait_status, 0), child);
    // The child ends on its own only after a failed write, with exit code 3.
    ASSERT_TRUE(WIFSIGNALED(wait_status)) << "the child stopped on its own with " << wait_status;
    // After the kill, the file still parses and holds a document from this round's child.
    ASSERT_GE(read_whole_numbered_document(state_file()), first) << "the child never saved";
  }
}

}  // namespace
}  // namespace zivo
