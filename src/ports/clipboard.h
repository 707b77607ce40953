#pragma once
// The system clipboard: a change counter the watcher polls cheaply, Unicode text in and out, and
// files out (the shelf's copy). Reads and writes may block for up to their time-out; callers keep
// them off the event loop.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common/result.h"

namespace zivo {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Changes with every new clipboard owner or content; cheap enough to call every poll.
  virtual std::uint32_t sequence_number() = 0;
  // The clipboard's text as valid UTF-8 under the block size rule; nothing when there is no text,
  // it is too large, or the owner did not answer in time.
  virtual std::optional<std::string> read_text() = 0;
  // Puts `text` (UTF-8) on the clipboard as Unicode text; the system's failure text otherwise.
  virtual Status write_text(const std::string& text) = 0;
  // Puts the files at `paths` (UTF-8, absolute) on the clipboard for pasting into a file manager.
  virtual Status write_files(const std::vector<std::string>& paths) = 0;
};

// The platform's clipboard; nullptr when there is none (no display).
std::unique_ptr<Clipboard> make_system_clipboard();

}  // namespace zivo
