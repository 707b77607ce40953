/*
 * Writes diag.log entries by reopening the file for each append; truncate empties it.
 */
#include "app/diag_log.h"

#include <chrono>
#include <fstream>
#include <system_error>

#include "core/shell/program_data.h"

namespace zivo {

void DiagLog::truncate() const {
  std::ofstream out(file_, std::ios::binary | std::ios::trunc);
}

void DiagLog::append(std::string_view message) const {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::error_code error;
  // A size that cannot be read counts as zero, so a missing file still takes its first entry.
  const std::uintmax_t size = std::filesystem::file_size(file_, error);
  const std::string text =
      diag_entry_text(error ? 0 : size, std::chrono::duration_cast<std::chrono::seconds>(now).count(), message);
  // An empty text from diag_entry_text means the entry is dropped.
  if (text.empty()) return;
  std::ofstream out(file_, std::ios::binary | std::ios::app);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace zivo
