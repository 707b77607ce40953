#pragma once
// Self-update: the feed address rule, both feed forms, version comparison, the download address
// and digest rules, progress arithmetic, and the Windows swap script. A download is installed only
// when its SHA-256 matched a digest the feed stated.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/common/json.h"
#include "core/common/result.h"
#include "core/net/http.h"

namespace zivo {

inline constexpr std::string_view kUpdaterUserAgentPrefix = "ZivoUpdater/";
inline constexpr std::chrono::milliseconds kFeedTimeout{10000};
inline constexpr std::chrono::milliseconds kDownloadTimeout{120000};
inline constexpr std::uint64_t kFeedMaxBytes = 1024 * 1024;
// Far above any Zivo build; a download past it is not an update.
inline constexpr std::uint64_t kDownloadMaxBytes = 512ull * 1024 * 1024;
inline constexpr std::chrono::seconds kStartupCheckDelay{6};
// The product's own domain: its web site, "www." and the update feed's host all lie within it.
inline constexpr std::string_view kProductDomain = "zivo.app";
inline constexpr std::string_view kUpdatesFolderName = "updates";
inline constexpr std::string_view kSwapScriptName = "apply_update.cmd";
inline constexpr int kSwapRetries = 15;

std::string updater_user_agent(std::string_view version);

struct UpdateCheckResult {
  std::string current_version;
  std::string latest_version;
  bool update_available = false;
  std::string notes;
  std::optional<std::string> download_url;
  std::optional<std::string> sha256;
  bool operator==(const UpdateCheckResult&) const = default;
};
Json to_json(const UpdateCheckResult& result);

// The feed address to request (trimmed): https to any host, or http to localhost / 127.0.0.1.
Result<std::string> check_feed_address(std::string_view feed_url);
std::string update_status_text(int status);    // "Update server returned HTTP 404 Not Found"
std::string download_status_text(int status);  // "Download failed with HTTP 404 Not Found"

// What a feed offers, from either form.
struct FeedRelease {
  std::string version;  // as the feed writes it
  std::string notes;
  std::optional<std::string> download_url;
  std::optional<std::string> sha256;
};
Result<FeedRelease> read_update_feed(std::string_view body);
UpdateCheckResult make_check_result(std::string_view current_version, const FeedRelease& release);

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  auto operator<=>(const Version&) const = default;
};
std::string without_leading_v(std::string_view version);
Version parse_version(std::string_view version);
bool is_newer_version(std::string_view feed, std::string_view current);

enum class UpdateKind { kExecutable, kInstaller, kMsiInstaller };

struct DownloadPlan {
  std::string url;              // normalised
  UpdateKind kind = UpdateKind::kExecutable;
  std::string expected_sha256;  // 64 lower-case hex digits
};
// The download address and digest rules. `sha256` is the feed's digest as the page passes it back
// (absent, null or empty means none).
Result<DownloadPlan> plan_download(std::string_view download_url, const std::optional<std::string>& sha256);

// "Zivo_new.exe", or "Zivo_new.msi" for a Windows Installer package.
std::string_view staged_file_name(UpdateKind kind);

// Percent reported while downloading: round(received / total * 85) within 5..90.
int download_percent(std::uint64_t received, std::uint64_t total);
inline constexpr int kProgressStart = 5;
inline constexpr int kProgressVerifying = 94;
inline constexpr int kProgressInstalling = 99;
Json progress_json(std::string_view stage, int percent);

std::string hex_lower(std::span<const std::uint8_t> bytes);
bool digests_match(std::string_view expected_hex, std::string_view actual_hex);
std::string checksum_mismatch_text();

// A path the swap script cannot quote safely (line breaks, quotes, %, &, <, >, |, ^).
bool has_unsafe_path_characters(std::string_view path);
std::string unsafe_path_text();

// The batch script that waits for process `pid` to end, moves `staged` over `target` (15 tries a
// second apart), starts the target and deletes itself. CR LF line ends.
std::string swap_script(std::string_view staged, std::string_view target, std::uint32_t pid);

// Texts of the platform's refusals.
std::string not_writable_text();
std::string installer_unsupported_text();
std::string not_an_executable_text();
std::string no_self_update_text();

}  // namespace zivo
