#pragma once
// The in-memory state document, owned by the native half, and the writer that keeps state.json in
// step with it. The lock is held only to copy or change the document, never across file I/O.
#include <filesystem>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.h"
#include "core/state/save_order.h"
#include "core/state/state.h"

namespace zivo {

class StateStore {
 public:
  // Runs a job on some background thread (the app hands over its worker pool).
  using BackgroundRunner = std::function<void(std::function<void()>)>;
  // Replaces the file with the given bytes; the default is write_file_replacing.
  using FileWriter = std::function<Status(const std::filesystem::path&, std::string_view)>;
  using WriteDone = std::function<void(Status)>;
  // Tells the windows about a document: the document and, per page load, the last save it
  // includes (SaveOrder::applied). Never called for two documents at once.
  using Announcer = std::function<void(const ZivoPersistedState&, const Json& saves)>;

  StateStore(std::filesystem::path file, ZivoPersistedState initial, BackgroundRunner run_in_background);
  StateStore(std::filesystem::path file, ZivoPersistedState initial, BackgroundRunner run_in_background,
             FileWriter write_file);

  ZivoPersistedState snapshot() const;
  void replace(ZivoPersistedState next);
  // A page's save: replaces the document unless the same page load already had a later save
  // applied (SaveOrder). False for such a stale save, which changes nothing.
  bool replace_in_order(const std::optional<CallOrder>& order, ZivoPersistedState next);
  // `change` runs under the lock: it must only touch the document. Returns the changed document.
  ZivoPersistedState edit(const std::function<void(ZivoPersistedState&)>& change);

  // Start-up only, before any announce().
  void set_announcer(Announcer announcer);
  // Start-up only, before any write: where the store's diagnostic lines go.
  void set_diag(std::function<void(const std::string&)> diag);
  // Announces the document memory holds now, unless that one was already announced. Announcements
  // are made one at a time and follow the order of the changes: while one runs, a call returns at
  // once and the running one goes on to announce the newer document, so the last announcement is
  // always of the last document memory held. No lock is held while announcing.
  void announce();

  // Writes the document memory holds now (or a newer one) to the file, on a background thread.
  // Before the first write of the run an existing file that is not a valid document is kept
  // beside it (keep_invalid_state_file) instead of being replaced.
  // Writes never overlap: requests that arrive during a write are served together by one more write
  // of the then-current document, so the file always ends with the last document memory held.
  // `done` gets the status of the write that covered this request, on the writer's thread.
  void write_async(WriteDone done);

  const std::filesystem::path& file() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;  // shared with a running writer, which may outlive the store
};

// Reads state.json: the failure says why it could not be used (missing, unreadable, invalid). A
// document read successfully has its load fallbacks applied.
Result<ZivoPersistedState> read_state_file(const std::filesystem::path& file);

// When `file` exists, can be read and is not a valid document: moves it to
// "state.invalid-<now>.json" in the same folder (keeping the newest few such files) and returns the
// diagnostic line saying so, or saying why it could not be kept. Nothing otherwise.
std::optional<std::string> keep_invalid_state_file(const std::filesystem::path& file, std::int64_t now_unix_seconds);

// A temporary file this much older than now cannot belong to a write still running (one takes
// milliseconds); a younger one may be another running copy of Zivo's.
inline constexpr std::chrono::seconds kLeftOverWriteAge{10};

// Removes the temporary files that writers killed mid-write left beside `file`; errors are ignored.
void remove_left_over_writes(const std::filesystem::path& file);

// The start-up load: the file's document, or the default document when the file is missing,
// unreadable or invalid. The file itself is left as it is.
ZivoPersistedState load_state_file(const std::filesystem::path& file);

}  // namespace zivo
