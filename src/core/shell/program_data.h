#pragma once
// Where Zivo keeps its files, and the diagnostic log's line format.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zivo {

inline constexpr std::string_view kDataFolderName = "Zivo";
inline constexpr std::string_view kStateFileName = "state.json";
inline constexpr std::string_view kDiagLogName = "diag.log";
inline constexpr std::string_view kMediaFolderName = "media";

// "Zivo" inside LOCALAPPDATA when it is set; else inside the platform's own per-user data folder
// (none on Windows); else inside the temporary folder. All inputs are UTF-8.
std::filesystem::path program_data_folder(const std::optional<std::string>& local_app_data,
                                          const std::optional<std::string>& platform_data_home,
                                          const std::filesystem::path& temp_folder);

std::filesystem::path path_from_utf8(std::string_view text);
std::string path_to_utf8(const std::filesystem::path& path);

// One log line: "[" Unix seconds "] " message "\n"; a clock before 1970 writes 0.
std::string diag_line(std::int64_t unix_seconds, std::string_view message);

}  // namespace zivo
