/*
 * Holds the state document behind one mutex in a Shared block and serialises its two outputs.
 * announce() runs a single loop that publishes each new version, and write_async() runs a single
 * background writer that rewrites the file until every queued waiter's version is on disk. Both
 * loops compare the version counter, which each change bumps, with what they last covered, so a
 * request made while a loop runs is served by that loop. The free functions read, set aside, clean
 * up and load the file at start-up.
 */
#include "app/state_store.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/state/state_files.h"
#include "ports/files.h"

namespace zivo {
namespace {

constexpr std::string_view kReadFailed = "Failed to read ";
constexpr std::string_view kWriteFailed = "Failed to write ";
constexpr std::string_view kWriterNotStarted = ": the background writer could not be started";

// The char8_t text from u8string is copied byte for byte, so messages and name comparisons work on
// UTF-8.
std::string utf8_path(const std::filesystem::path& path) {
  const auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

// The fields from mutex down are guarded by it. file, the runner and the writer are set at
// construction, announcer and diag at start-up, and checked_existing is touched only by the single
// running writer.
struct StateStore::Shared {
  std::filesystem::path file;
  BackgroundRunner run_in_background;
  FileWriter write_file;

  Announcer announcer;
  std::function<void(const std::string&)> diag;
  bool checked_existing = false;  // the writer has looked at the file it replaces; writer only

  mutable std::mutex mutex;
  ZivoPersistedState document;
  std::uint64_t version = 0;  // counts changes to `document`
  SaveOrder order;            // which page saves `document` includes
  bool writing = false;       // a writer loop is running
  std::vector<std::pair<std::uint64_t, WriteDone>> waiters;  // the version each one needs on disk
  bool announcing = false;            // an announcer loop is running
  std::uint64_t announced = 0;        // the version announced last
};

namespace {

// Every callback runs even if an earlier one throws; all waiters covered by one write share its
// status.
void finish(std::vector<StateStore::WriteDone>& done, const Status& status) {
  for (auto& callback : done) {
    // A waiter's own failure must not stop the writer and leave later saves waiting forever.
    try {
      callback(status);
    } catch (...) {
    }
  }
}

}  // namespace

StateStore::StateStore(std::filesystem::path file, ZivoPersistedState initial, BackgroundRunner run_in_background)
    : StateStore(std::move(file), std::move(initial), std::move(run_in_background), write_file_replacing) {}

StateStore::StateStore(std::filesystem::path file, ZivoPersistedState initial, BackgroundRunner run_in_background,
                       FileWriter write_file)
    : shared_(std::make_shared<Shared>()) {
  shared_->file = std::move(file);
  shared_->run_in_background = std::move(run_in_background);
  shared_->write_file = std::move(write_file);
  shared_->document = std::move(initial);
}

ZivoPersistedState StateStore::snapshot() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->document;
}

// Bumping version lets the next announce() or write see a change; neither one is started here.
void StateStore::replace(ZivoPersistedState next) {
  // The old document is destroyed after the lock is released.
  ZivoPersistedState old;
  {
    const std::lock_guard lock(shared_->mutex);
    old = std::exchange(shared_->document, std::move(next));
    ++shared_->version;
  }
}

bool StateStore::replace_in_order(const std::optional<CallOrder>& order, ZivoPersistedState next) {
  ZivoPersistedState old;
  {
    const std::lock_guard lock(shared_->mutex);
    // A stale save leaves both the document and the version untouched, so nothing new is announced
    // or written for it.
    if (!shared_->order.admit(order)) return false;
    old = std::exchange(shared_->document, std::move(next));
    ++shared_->version;
  }
  return true;
}

void StateStore::set_announcer(Announcer announcer) { shared_->announcer = std::move(announcer); }

void StateStore::set_diag(std::function<void(const std::string&)> diag) { shared_->diag = std::move(diag); }

void StateStore::announce() {
  Shared& shared = *shared_;
  {
    const std::lock_guard lock(shared.mutex);
    if (shared.announcing) return;  // the running loop will see this change
    shared.announcing = true;
  }
  while (true) {
    ZivoPersistedState copy;
    Json saves;
    {
      const std::lock_guard lock(shared.mutex);
      // The exit and the clearing of announcing share a lock with this check, so a later change
      // either is seen by another pass or finds announcing false and starts its own loop.
      if (shared.announced == shared.version) {
        shared.announcing = false;
        return;
      }
      // The copy is taken under the lock and announced outside it. announced is set before the
      // call, so a change made during the call triggers one more pass. Example: if versions 3 and
      // 4 arrive while 2 is being announced, the next pass announces only 4.
      copy = shared.document;
      saves = shared.order.applied();
      shared.announced = shared.version;
    }
    // A failed announcement only loses that event; the loop must go on for the newer documents.
    try {
      if (shared.announcer) shared.announcer(copy, saves);
    } catch (...) {
    }
  }
}

// The version is bumped even if change leaves the document as it was. If change throws, the lock
// is released and the version is not bumped.
ZivoPersistedState StateStore::edit(const std::function<void(ZivoPersistedState&)>& change) {
  const std::lock_guard lock(shared_->mutex);
  change(shared_->document);
  ++shared_->version;
  return shared_->document;
}

const std::filesystem::path& StateStore::file() const { return shared_->file; }

// The lambda holds its own copy of shared_, taken here.
void StateStore::write_async(WriteDone done) {
  const std::shared_ptr<Shared> shared = shared_;
  {
    const std::lock_guard lock(shared->mutex);
    // Each waiter records the version current at its request; any write covering that version or a
    // later one satisfies it.
    shared->waiters.emplace_back(shared->version, std::move(done));
    if (shared->writing) return;  // the running writer loops until it has covered this request
    shared->writing = true;
  }

  const auto writer = [shared] {
    // Happens only on the store's first writer pass, before its first write, so a file that is not
    // a valid document is moved aside instead of overwritten. Only one writer runs at a time,
    // because writing is set under the lock.
    if (!shared->checked_existing) {
      shared->checked_existing = true;
      // The kept file is named from the system clock's seconds since the epoch.
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      const auto line =
          keep_invalid_state_file(shared->file, std::chrono::duration_cast<std::chrono::seconds>(now).count());
      if (line && shared->diag) shared->diag(*line);
    }
    while (true) {
      ZivoPersistedState copy;
      std::uint64_t covered = 0;
      {
        const std::lock_guard lock(shared->mutex);
        copy = shared->document;
        covered = shared->version;
      }
      // No lock is held during the write, so changes and new requests made meanwhile carry
      // versions above covered.
      const Status status = shared->write_file(shared->file, write_state_text(copy));

      std::vector<WriteDone> done;
      bool more = false;
      {
        const std::lock_guard lock(shared->mutex);
        auto& waiters = shared->waiters;
        // Example: with waiters at versions 5 and 7 and covered at 6, the first gets this status,
        // while the second stays queued and another pass writes the newer document.
        for (auto it = waiters.begin(); it != waiters.end();) {
          if (it->first <= covered) {
            done.push_back(std::move(it->second));
            it = waiters.erase(it);
          } else {
            ++it;
          }
        }
        more = !waiters.empty();
        // writing is cleared in the same locked section that finds the queue empty, so a request
        // made after it starts a new writer and one made before it is seen here.
        shared->writing = more;
      }
      // Callbacks run outside the lock, on the writer's thread.
      finish(done, status);
      if (!more) return;
    }
  };

  // If the runner throws, no writer runs: the queued waiters are failed at once, and writing is
  // reset so the next request tries again.
  try {
    shared->run_in_background(writer);
  } catch (...) {
    std::vector<WriteDone> done;
    {
      const std::lock_guard lock(shared->mutex);
      for (auto& waiter : shared->waiters) done.push_back(std::move(waiter.second));
      shared->waiters.clear();
      shared->writing = false;
    }
    finish(done, fail(std::string(kWriteFailed) + utf8_path(shared->file) + std::string(kWriterNotStarted)));
  }
}

Result<ZivoPersistedState> read_state_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(std::string(kReadFailed) + utf8_path(file));
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // bad() is checked after the whole file has been read; an open failure and a read failure give
  // the same text, and parse errors are prefixed with the path.
  if (in.bad()) return fail(std::string(kReadFailed) + utf8_path(file));
  auto state = read_state_text(text);
  if (!state) return fail(utf8_path(file) + ": " + state.error());
  // Fallbacks apply only to a document that parsed.
  apply_load_fallbacks(state.value());
  return state;
}

std::optional<std::string> keep_invalid_state_file(const std::filesystem::path& file, std::int64_t now_unix_seconds) {
  std::string reason;
  {
    std::ifstream in(file, std::ios::binary);
    // A missing or unreadable file, or a valid one, is left alone and gives no line.
    if (!in) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    const auto state = read_state_text(text);
    if (state) return std::nullopt;
    reason = state.error();
  }  // closed before the move: Windows does not move an open file

  const std::filesystem::path folder = file.parent_path();
  std::error_code error;
  std::string kept;
  // Tries up to 100 numbered names for this second. A name whose exists() check fails with an
  // error is skipped rather than risk an overwrite.
  for (int attempt = 1; attempt <= 100 && kept.empty(); ++attempt) {
    const std::string name = invalid_state_file_name(now_unix_seconds, attempt);
    if (!std::filesystem::exists(folder / name, error) && !error) kept = name;
  }
  if (kept.empty()) return invalid_state_not_kept_message(reason, "no free name");
  std::filesystem::rename(file, folder / kept, error);
  if (error) return invalid_state_not_kept_message(reason, error.message());

  std::vector<std::string> names;
  // An empty parent, meaning a bare file name, is read as the current folder.
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
       it.increment(error)) {
    names.push_back(utf8_path(it->path().filename()));
  }
  // invalid_state_files_to_remove picks, from all the names in the folder, which kept files go;
  // failures to list or remove are ignored.
  for (const auto& name : invalid_state_files_to_remove(names)) {
    std::filesystem::remove(folder / name, error);  // one left over is harmless; the next keep tries again
  }
  return invalid_state_kept_message(reason, kept);
}

void remove_left_over_writes(const std::filesystem::path& file) {
  const std::string prefix = utf8_path(file.filename()) + std::string(kReplacingTempInfix);
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  const auto now = std::filesystem::file_time_type::clock::now();
  std::error_code error;
  std::vector<std::filesystem::path> left_over;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // Only entries whose name starts with the state file's name followed by kReplacingTempInfix
    // are candidates.
    if (!utf8_path(it->path().filename()).starts_with(prefix)) continue;
    std::error_code stat_error;
    if (!it->is_regular_file(stat_error) || stat_error) continue;
    const auto written = it->last_write_time(stat_error);
    // Files younger than kLeftOverWriteAge stay. Example: a temporary written 3 s ago is kept, and
    // one written 12 s ago is removed.
    if (!stat_error && now - written >= kLeftOverWriteAge) left_over.push_back(it->path());
  }
  // Removal waits until the listing is done, so the folder is not changed while it is being
  // iterated.
  for (const auto& path : left_over) std::filesystem::remove(path, error);
}

ZivoPersistedState load_state_file(const std::filesystem::path& file) {
  auto state = read_state_file(file);
  // Any read or parse failure yields the default document.
  if (!state) return default_state();
  return std::move(state).value();
}

}  // namespace zivo
