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

// The log keeps the start of a run: entries stop once it holds this many bytes (the entry that
// reaches the cap is still written, followed by kDiagLogFullNotice).
inline constexpr std::uint64_t kDiagLogMaxBytes = 1024 * 1024;
// Longer messages are cut here (at a character boundary), so no one value can fill the log.
inline constexpr std::size_t kDiagMessageMaxBytes = 2048;
inline constexpr std::string_view kDiagLogFullNotice = "diag.log is full (1 MiB); later entries of this run are left out";

// The message as one line of plain UTF-8: control characters (C0, DEL, C1), the Unicode line and
// paragraph separators and bytes that are not UTF-8 become escapes (\n, \r, \t, \xHH, \uHHHH),
// so a logged value cannot start a line of its own; longer than kDiagMessageMaxBytes, it is cut.
std::string diag_message_text(std::string_view message);

// One log line: "[" Unix seconds "] " message "\n"; a clock before 1970 writes 0.
std::string diag_line(std::int64_t unix_seconds, std::string_view message);

// What one entry appends to a log that holds `log_bytes`: its line, with the full notice after it
// when the log reaches kDiagLogMaxBytes with it; nothing once the log is full.
std::string diag_entry_text(std::uint64_t log_bytes, std::int64_t unix_seconds, std::string_view message);

}  // namespace zivo
