/*
 * Decides whether an update feed offers a newer build and turns that offer into a checked download
 * plan. It also supplies the texts, progress numbers and Windows batch script the self-update flow
 * uses. A feed body is parsed strictly and read first as the flat latest.json form, then as a
 * GitHub release. make_check_result compares the feed's version with the running one, and
 * plan_download then validates the chosen address and demands a 64-digit SHA-256 digest. hex_lower
 * and digests_match give the hex form and the comparison for checking a download against that
 * digest.
 */
#include "core/updater/updater.h"

#include "core/common/ascii.h"

#include <charconv>
#include <cmath>

#include "core/common/json_fields.h"
#include "core/common/strict_json.h"
#include "core/common/unicode_text.h"
#include "core/net/service_address.h"
#include "core/url/url.h"

namespace zivo {
namespace {

// Fixed message texts; the two HTTP ones are completed with a status text by the helpers below.
constexpr std::string_view kNoFeed = "No update feed URL configured yet";
constexpr std::string_view kFeedMustBeHttps = "Update feed URL must use https://";
constexpr std::string_view kServerReturned = "Update server returned HTTP ";
constexpr std::string_view kNoSchema = "Feed response did not match latest.json or GitHub Releases JSON schema";
constexpr std::string_view kInvalidUrl = "Invalid update URL";
constexpr std::string_view kMalformedUpdateUrl = "Malformed update URL";
constexpr std::string_view kUrlMustBeHttps = "Update URL must use https://";
constexpr std::string_view kOfficialNeedsDigest = "Official Zivo update requires a valid 64-character SHA-256 checksum";
constexpr std::string_view kNoDigest = "Update has no SHA-256 checksum to verify the download; refused to install it";
constexpr std::string_view kBadDigest = "Update SHA-256 checksum must be 64 hexadecimal digits";
constexpr std::string_view kDownloadFailed = "Download failed with HTTP ";
constexpr std::string_view kMismatch = "SHA-256 checksum mismatch; aborted update";
constexpr std::string_view kUnsafePath = "Executable path contains unsafe characters for self-update";
constexpr std::string_view kNotWritable =
    "Zivo runs from a folder you cannot write; update it through your package manager";
constexpr std::string_view kInstallerUnsupported =
    "This update is a Windows installer; update Zivo through your package manager";
constexpr std::string_view kNotAnExecutable = "Downloaded update is not a program for this system; aborted update";
constexpr std::string_view kNoSelfUpdate = "Self-update is not available here";
constexpr std::string_view kDigestPrefix = "sha256:";


// True only for exactly 64 characters, each an ASCII hex digit in either case; empty text fails on
// the length test.
bool is_sha256_hex(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

// Reads the flat form: notes default to empty and sha256 stays absent when missing. Any problem
// the field reader records, or a missing version, yields nullopt so the caller can try the GitHub
// form.
std::optional<FeedRelease> latest_json_form(const Json& feed) {
  JsonFields f(feed, "");
  FeedRelease r;
  const auto version = f.text("version", true);
  r.notes = f.text("notes").value_or("");
  r.download_url = f.text("download_url", true);
  r.sha256 = f.text("sha256");
  if (!f.ok() || !version) return std::nullopt;
  r.version = *version;
  return r;
}

// Reads a GitHub release: tag_name becomes the version and body the notes. One asset lacking an
// acceptable name or browser_download_url rejects the whole form; when no assets array comes back,
// the release simply has no download URL.
std::optional<FeedRelease> github_release_form(const Json& feed) {
  JsonFields f(feed, "");
  FeedRelease r;
  const auto tag = f.text("tag_name", true);
  r.notes = f.text("body").value_or("");
  const Json* assets = f.array("assets");
  if (!f.ok() || !tag) return std::nullopt;
  r.version = *tag;
  struct Asset {
    std::string lower_name;
    std::string url;
    std::optional<std::string> digest;
  };
  std::vector<Asset> list;
  if (assets) {
    for (std::size_t i = 0; i < assets->size(); ++i) {
      JsonFields a((*assets)[i], "assets[" + std::to_string(i) + "]");
      const auto name = a.text("name", true);
      const auto url = a.text("browser_download_url", true);
      const auto digest = a.text("digest");
      if (!a.ok()) return std::nullopt;
      list.push_back(Asset{ascii_lowered(*name), *url, digest});
    }
  }
  // Choice order: the first asset whose lower-cased name ends in .exe and contains "setup", else
  // the first .exe of any kind. With app.exe and App-Setup.EXE the second wins; with only app.zip
  // nothing is chosen.
  const Asset* chosen = nullptr;
  for (const Asset& a : list) {
    if (a.lower_name.ends_with(".exe") && a.lower_name.find("setup") != std::string::npos) {
      chosen = &a;
      break;
    }
  }
  for (const Asset& a : list) {
    if (chosen) break;
    if (a.lower_name.ends_with(".exe")) chosen = &a;
  }
  // The digest is kept only with its prefix and 64 hex digits after it; otherwise sha256 stays
  // absent, and plan_download refuses an absent digest.
  if (chosen) {
    r.download_url = chosen->url;
    // GitHub states an asset's digest as "sha256:" and the hex digits.
    if (chosen->digest && chosen->digest->starts_with(kDigestPrefix) &&
        is_sha256_hex(std::string_view(*chosen->digest).substr(kDigestPrefix.size())))
      r.sha256 = chosen->digest->substr(kDigestPrefix.size());
  }
  return r;
}

// Text that is not wholly digits, or that overflows 64 bits, counts as 0, so "3rc" reads as 0
// rather than 3.
std::uint64_t version_piece(std::string_view piece) {
  std::uint64_t value = 0;
  const auto done = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (done.ec != std::errc{} || done.ptr != piece.data() + piece.size()) return 0;
  return value;
}

}  // namespace

std::string updater_user_agent(std::string_view version) {
  return std::string(kUpdaterUserAgentPrefix) + std::string(version);
}

Json to_json(const UpdateCheckResult& r) {
  return Json{{"current_version", r.current_version},
              {"latest_version", r.latest_version},
              {"update_available", r.update_available},
              {"notes", r.notes},
              {"download_url", r.download_url ? Json(*r.download_url) : Json()},
              {"sha256", r.sha256 ? Json(*r.sha256) : Json()}};
}

// Returns the parsed address re-serialised, so the caller requests the normalised form rather than
// the typed text.
Result<std::string> check_feed_address(std::string_view feed_url) {
  const std::string_view trimmed = trim_white_space(feed_url);
  if (trimmed.empty()) return fail(std::string(kNoFeed));
  const std::optional<Url> url = parse_url(trimmed);
  // Hosts are compared after parsing: "http://localhost.example.org" is not this machine.
  if (!url || !(url->scheme == "https" || (url->scheme == "http" && is_loopback_host(url->host))))
    return fail(std::string(kFeedMustBeHttps));
  return url->href();
}

std::string update_status_text(int status) { return std::string(kServerReturned) + http_status_text(status); }
std::string download_status_text(int status) { return std::string(kDownloadFailed) + http_status_text(status); }

// Non-JSON or non-object bodies fail at once; the schema error is returned only when both forms
// reject the object.
Result<FeedRelease> read_update_feed(std::string_view body) {
  const auto parsed = parse_json_strict(body);
  if (parsed && parsed.value().is_object()) {
    if (auto r = latest_json_form(parsed.value())) return *r;
    if (auto r = github_release_form(parsed.value())) return *r;
  }
  return fail(std::string(kNoSchema));
}

// latest_version loses any leading v, and is_newer_version strips it too, so feed "v1.10.0"
// against "1.9.5" reports an update.
UpdateCheckResult make_check_result(std::string_view current_version, const FeedRelease& release) {
  UpdateCheckResult r;
  r.current_version = std::string(current_version);
  r.latest_version = without_leading_v(release.version);
  r.update_available = is_newer_version(release.version, current_version);
  r.notes = release.notes;
  r.download_url = release.download_url;
  r.sha256 = release.sha256;
  return r;
}

// Removes every leading v or V, not only one: "vV2.0" becomes "2.0".
std::string without_leading_v(std::string_view version) {
  while (!version.empty() && (version.front() == 'v' || version.front() == 'V')) version.remove_prefix(1);
  return std::string(version);
}

Version parse_version(std::string_view text) {
  std::string v = without_leading_v(trim_white_space(text));
  if (const auto cut = v.find_first_of("-+"); cut != std::string::npos) v.resize(cut);
  std::uint64_t pieces[3] = {0, 0, 0};
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const auto dot = v.find('.', start);
    pieces[i] = version_piece(std::string_view(v).substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return Version{pieces[0], pieces[1], pieces[2]};
}

bool is_newer_version(std::string_view feed, std::string_view current) {
  return parse_version(feed) > parse_version(current);
}

// A missing or malformed digest on a host within the product domain gets its own message;
// elsewhere an empty digest and a malformed one are reported differently.
Result<DownloadPlan> plan_download(std::string_view download_url, const std::optional<std::string>& sha256) {
  const std::string_view trimmed = trim_white_space(download_url);
  if (trimmed.empty() || has_control_character(trimmed)) return fail(std::string(kInvalidUrl));
  const std::optional<Url> url = parse_url(trimmed);
  if (!url) return fail(std::string(kMalformedUpdateUrl));
  if (!(url->scheme == "https" || (url->scheme == "http" && is_loopback_host(url->host))))
    return fail(std::string(kUrlMustBeHttps));

  const std::string digest(trim_white_space(sha256.value_or("")));
  if (!is_sha256_hex(digest)) {
    if (host_within(url->host, kProductDomain)) return fail(std::string(kOfficialNeedsDigest));
    return fail(std::string(digest.empty() ? kNoDigest : kBadDigest));
  }

  // The kind comes from the URL's file name: a .msi ending wins, then any name containing "setup",
  // otherwise the executable default. "Setup.MSI" is an MSI package, "tool-setup.exe" an
  // installer.
  DownloadPlan plan;
  plan.url = url->href();
  plan.expected_sha256 = ascii_lowered(digest);
  const std::string file = ascii_lowered(url_file_name(*url));
  if (file.ends_with(".msi")) {
    plan.kind = UpdateKind::kMsiInstaller;
  } else if (file.find("setup") != std::string::npos) {
    plan.kind = UpdateKind::kInstaller;
  }
  return plan;
}

std::string_view staged_file_name(UpdateKind kind) {
  return kind == UpdateKind::kMsiInstaller ? "Zivo_new.msi" : "Zivo_new.exe";
}

// With an unknown total the bar sits at 90. Otherwise 50 of 100 bytes gives round(42.5) = 43, and
// 1 of 1000 gives 0, raised to 5.
int download_percent(std::uint64_t received, std::uint64_t total) {
  if (total == 0) return 90;
  const double percent = std::round(static_cast<double>(received) / static_cast<double>(total) * 85.0);
  return static_cast<int>(std::clamp(percent, 5.0, 90.0));
}

Json progress_json(std::string_view stage, int percent) { return Json{{"stage", stage}, {"percent", percent}}; }

// High nibble first: bytes {0x0A, 0xFF} give "0aff".
std::string hex_lower(std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// Both sides are lower-cased, so upper-case digits from the feed still match.
bool digests_match(std::string_view expected_hex, std::string_view actual_hex) {
  return ascii_lowered(expected_hex) == ascii_lowered(actual_hex);
}

std::string checksum_mismatch_text() { return std::string(kMismatch); }

bool has_unsafe_path_characters(std::string_view path) {
  return path.find_first_of("\n\r\"%&<>|^") != std::string_view::npos;
}

std::string unsafe_path_text() { return std::string(kUnsafePath); }

// The wait loop ends once find, seeing no line with the pid, sets errorlevel 1. After kSwapRetries
// failed moves, the target is started anyway.
std::string swap_script(std::string_view staged, std::string_view target, std::uint32_t pid) {
  const std::string id = std::to_string(pid);
  const std::string lines[] = {
      "@echo off",
      "set \"STAGED=" + std::string(staged) + "\"",
      "set \"TARGET=" + std::string(target) + "\"",
      ":wait",
      "tasklist /FI \"PID eq " + id + "\" /NH 2>NUL | find \"" + id + "\" >NUL",
      "if errorlevel 1 goto swap",
      "timeout /t 1 /nobreak >NUL",
      "goto wait",
      ":swap",
      "set RETRIES=0",
      ":retry",
      "move /Y \"%STAGED%\" \"%TARGET%\" >NUL 2>&1",
      "if not errorlevel 1 goto launch",
      "set /a RETRIES+=1",
      "if %RETRIES% GEQ " + std::to_string(kSwapRetries) + " goto launch",
      "timeout /t 1 /nobreak >NUL",
      "goto retry",
      ":launch",
      "start \"\" \"%TARGET%\"",
      "del \"%~f0\"",
  };
  std::string script;
  // Every line, the last included, ends with CR LF.
  for (const std::string& line : lines) script += line + "\r\n";
  return script;
}

std::string not_writable_text() { return std::string(kNotWritable); }
std::string installer_unsupported_text() { return std::string(kInstallerUnsupported); }
std::string not_an_executable_text() { return std::string(kNotAnExecutable); }
std::string no_self_update_text() { return std::string(kNoSelfUpdate); }

}  // namespace zivo
