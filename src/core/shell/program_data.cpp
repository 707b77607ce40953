#include "core/shell/program_data.h"

namespace zivo {

std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string path_to_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path program_data_folder(const std::optional<std::string>& local_app_data,
                                          const std::optional<std::string>& platform_data_home,
                                          const std::filesystem::path& temp_folder) {
  const auto usable = [](const std::optional<std::string>& value) { return value && !value->empty(); };
  if (usable(local_app_data)) return path_from_utf8(*local_app_data) / kDataFolderName;
  if (usable(platform_data_home)) return path_from_utf8(*platform_data_home) / kDataFolderName;
  return temp_folder / kDataFolderName;
}

std::string diag_line(std::int64_t unix_seconds, std::string_view message) {
  return "[" + std::to_string(unix_seconds < 0 ? 0 : unix_seconds) + "] " + std::string(message) + "\n";
}

}  // namespace zivo
