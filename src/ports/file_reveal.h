#pragma once
// Shows a file or folder selected in the desktop's file manager (Explorer on Windows, the
// FileManager1 service on Linux). May block for up to its time-out; callers keep it off the loop.
#include <memory>
#include <string>

#include "core/common/result.h"

namespace zivo {

class FileReveal {
 public:
  virtual ~FileReveal() = default;
  // `path` is absolute UTF-8 and exists. A failure means the file manager could not be asked.
  virtual Status reveal(const std::string& path) = 0;
};

// nullptr when this system has no way to select a file (the caller opens the folder instead).
std::unique_ptr<FileReveal> make_system_file_reveal();

}  // namespace zivo
