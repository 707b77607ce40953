#include "app/diag_log.h"

#include <chrono>
#include <fstream>

#include "core/shell/program_data.h"

namespace zivo {

void DiagLog::truncate() const {
  std::ofstream out(file_, std::ios::binary | std::ios::trunc);
}

void DiagLog::append(std::string_view message) const {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const std::string line = diag_line(std::chrono::duration_cast<std::chrono::seconds>(now).count(), message);
  std::ofstream out(file_, std::ios::binary | std::ios::app);
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

}  // namespace zivo
