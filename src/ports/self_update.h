#pragma once
// Putting a verified download in place of the running program. The updater calls these only after
// the download's SHA-256 matched the digest its feed stated.
#include <filesystem>
#include <memory>
#include <optional>

#include "core/common/result.h"
#include "core/updater/updater.h"

namespace zivo {

class SelfUpdate {
 public:
  virtual ~SelfUpdate() = default;
  // The running executable's path.
  virtual Result<std::filesystem::path> executable() = 0;
  // Refuses, before anything is downloaded, an update this system cannot install in place of
  // `target` (a kind it cannot run, a folder the user cannot write).
  virtual Status can_install(UpdateKind kind, const std::filesystem::path& target) = 0;
  // Starts a verified installer; the program quits afterwards.
  virtual Status start_installer(const std::filesystem::path& staged) = 0;
  // Arranges for the verified executable `staged` to replace `target` and be started; the program
  // quits right afterwards. `updates_folder` holds the staged file and any helper written here.
  virtual Status swap_in(const std::filesystem::path& staged, const std::filesystem::path& target,
                         const std::filesystem::path& updates_folder) = 0;
  // After the program's loop has ended: the executable to start again in its place, if any.
  virtual std::optional<std::filesystem::path> restart_after_exit() const { return std::nullopt; }
};

std::unique_ptr<SelfUpdate> make_system_self_update();

// Replaces this process with `program` and the same arguments (POSIX); returns only when that failed
// or where a process is not replaced this way (Windows: the swap script starts the new program).
void restart_process(const std::filesystem::path& program, char** argv);

}  // namespace zivo
