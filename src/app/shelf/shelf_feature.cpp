/*
 * Keeps the shelf of dropped files. Drops and the add_shelf_paths command hand paths to a worker,
 * which builds records with add_paths, merges them into the state document and saves it. The other
 * commands check that a path still exists before copying it to the clipboard, revealing it or
 * opening it.
 */
#include "app/shelf/shelf_feature.h"

#include <chrono>
#include <filesystem>

#include "app/shelf/shelf_records.h"
#include "core/clipboard/clipboard.h"
#include "core/events/event_names.h"
#include "core/shelf/shelf.h"
#include "core/shell/program_data.h"

namespace zivo {
namespace {

bool item_exists(const std::string& path) {
  // Refused paths count as missing. The error_code form keeps exists from throwing, and any error
  // also reads as missing.
  if (!is_acceptable_shelf_path(path)) return false;
  std::error_code error;
  return std::filesystem::exists(path_from_utf8(path), error) && !error;
}

std::vector<std::string> text_list(const Json& list) {
  std::vector<std::string> out;
  // Each entry in the list is read as a string.
  for (const Json& item : list) out.push_back(item.get<std::string>());
  return out;
}

Result<Json> nothing_or(const Status& status) {
  // A failed status becomes the command's error; success answers with null JSON.
  if (!status) return fail(status.error());
  return Json();
}

}  // namespace

ShelfFeature::ShelfFeature(AppContext& context, Clipboard* clipboard, FileReveal* reveal, Launcher& launcher)
    : context_(context), clipboard_(clipboard), reveal_(reveal), launcher_(launcher) {
  add_commands();
}

// Records made in the same millisecond would share an id; each one gets a later millisecond.
std::uint64_t ShelfFeature::next_id_ms() {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  std::lock_guard lock(id_mutex_);
  // Ids never repeat or go back: two calls at now 1000 give 1000, then 1001, and a clock set back
  // keeps counting up from the last id. A negative time counts as 0.
  last_id_ms_ = std::max<std::uint64_t>(now > 0 ? static_cast<std::uint64_t>(now) : 0, last_id_ms_ + 1);
  return last_id_ms_;
}

std::vector<ShelfFile> ShelfFeature::add_paths(const std::vector<std::string>& paths) {
  // Paths are compared with a snapshot of the current shelf; the slow building below runs without
  // the state lock.
  const std::vector<std::string> fresh = new_shelf_paths(context_.store.snapshot().shelf_files, paths);
  std::vector<ShelfFile> built;
  for (const std::string& path : fresh) {
    // An item that cannot be read is skipped without a message.
    if (auto file = build_shelf_file(path, next_id_ms())) built.push_back(std::move(*file));
  }
  // The merge works on the document's list as edit sees it, not on the earlier snapshot.
  const ZivoPersistedState next = context_.store.edit(
      [&built](ZivoPersistedState& doc) { doc.shelf_files = merge_shelf(std::move(doc.shelf_files), std::move(built)); });
  // A failed write leaves the shelf in memory; the next save writes it.
  context_.store.write_async([](Status) {});
  return next.shelf_files;
}

void ShelfFeature::on_drag_over(bool over) { context_.bus.emit(events::kDragOver, Json(over)); }

void ShelfFeature::on_drop(std::vector<std::string> paths) {
  // The drag highlight is cleared first, even for an empty drop.
  on_drag_over(false);
  if (paths.empty()) return;
  // Building reads files and thumbnails, so it runs on the pool, and the result reaches pages as
  // kShelfUpdated.
  context_.pool.submit([this, paths = std::move(paths)] {
    context_.bus.emit(events::kShelfUpdated, shelf_to_json(add_paths(paths)));
  });
}

void ShelfFeature::add_commands() {
  CommandRouter& router = context_.router;
  // Listed as a loop command, but reading thumbnails must not hold up the loop: the reply comes
  // from a worker.
  router.add("add_shelf_paths", [this](const CommandCall& call, Reply reply) {
    // The paths are parsed on the calling thread, before the task is queued.
    context_.pool.submit([this, paths = text_list(call.params["paths"]), reply = std::move(reply)] {
      reply(shelf_to_json(add_paths(paths)));
    });
  });

  router.add("copy_shelf_files", answer_with([this](const CommandCall& call) -> Result<Json> {
               std::vector<std::string> existing;
               for (const std::string& path : text_list(call.params["paths"])) {
                 if (item_exists(path)) existing.push_back(path);
               }
               // The missing-files check comes first, so with no clipboard, a request of only
               // missing paths still reports kNoExistingFiles.
               if (existing.empty()) return fail(std::string(kNoExistingFiles));
               if (clipboard_ == nullptr) return fail(std::string(kClipboardUnavailable));
               return nothing_or(clipboard_->write_files(existing));
             }));

  // Without a file manager that can select the item, its folder opens instead.
  router.add("reveal_shelf_file", answer_with([this](const CommandCall& call) -> Result<Json> {
               const auto path = call.params["path"].get<std::string>();
               if (!item_exists(path)) return fail(std::string(kFilePathDoesNotExist));
               if (reveal_ != nullptr && reveal_->reveal(path)) return Json();
               const std::string folder = path_to_utf8(path_from_utf8(path).parent_path());
               // A path with no parent, such as a bare file name, is opened itself.
               return nothing_or(launcher_.shell_open(folder.empty() ? path : folder));
             }));

  router.add("open_shelf_file", answer_with([this](const CommandCall& call) -> Result<Json> {
               const auto path = call.params["path"].get<std::string>();
               if (!item_exists(path)) return fail(std::string(kFilePathDoesNotExist));
               return nothing_or(launcher_.shell_open(path));
             }));
}

}  // namespace zivo
