/*
 * Checks targets before the desktop shell opens them and words the message shown when a launch
 * fails. external_url_target returns only a normalised absolute http or https address;
 * check_launch_target vets any other target.
 */
#include "core/url/external_url.h"

#include <cstddef>
#include <optional>

#include "core/common/unicode_text.h"

namespace zivo {
namespace {

constexpr std::string_view kInvalidUrlCharacters = "Invalid URL characters";
constexpr std::string_view kMalformedUrl = "Malformed URL";
constexpr std::string_view kOnlyHttpUrls = "Only http/https URLs are supported";
constexpr std::string_view kInvalidLaunchTarget = "Invalid launch target";
constexpr std::string_view kFailedToLaunch = "Failed to launch '";

}  // namespace

// Each refusal has its own text; an address such as "mailto:x" parses but fails the scheme test.
Result<std::string> external_url_target(std::string_view url, const DomainToAscii& to_ascii) {
  const std::string_view trimmed = trim_white_space(url);
  if (trimmed.empty() || has_control_character(trimmed))
    return fail(std::string(kInvalidUrlCharacters));
  const std::optional<Url> parsed = parse_url(trimmed, to_ascii);
  if (!parsed) return fail(std::string(kMalformedUrl));
  if (parsed->scheme != "http" && parsed->scheme != "https")
    return fail(std::string(kOnlyHttpUrls));
  return parsed->href();
}

Status check_launch_target(std::string_view target) {
  if (target.empty() || has_control_character(target))
    return fail(std::string(kInvalidLaunchTarget));
  return ok_status();
}

// Only words the code and delegates, so both overloads share one format.
std::string launch_failure_text(std::string_view target, long long code) {
  return launch_failure_text(target, "Win32 code " + std::to_string(code));
}

std::string launch_failure_text(std::string_view target, std::string_view reason) {
  std::string text(kFailedToLaunch);
  text += target;
  text += "' (";
  text += reason;
  text += ')';
  return text;
}

}  // namespace zivo
