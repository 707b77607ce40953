#pragma once
// diag.log: the only diagnostics Zivo writes. Each entry opens, appends one line and closes, so
// several copies of Zivo may share the file; every error is ignored. Entries are escaped to one
// line each and stop once the file holds about 1 MiB (diag_entry_text).
#include <filesystem>
#include <string_view>

namespace zivo {

class DiagLog {
 public:
  explicit DiagLog(std::filesystem::path file) : file_(std::move(file)) {}

  void truncate() const;
  void append(std::string_view message) const;
  const std::filesystem::path& path() const { return file_; }

 private:
  std::filesystem::path file_;
};

}  // namespace zivo
