#pragma once
// The checks a target passes before the desktop shell opens it: web addresses from the pages
// (`open_external_url`) and every target of the shell-open operation.
#include <string>
#include <string_view>

#include "core/common/result.h"
#include "core/url/url.h"

namespace zivo {

// Trims white space, refuses control characters, parses the rest as an absolute http or https URL
// and returns it normalised (the text to hand to the shell). An internationalised host goes through
// `to_ascii` (see parse_url).
Result<std::string> external_url_target(std::string_view url, const DomainToAscii& to_ascii = {});

// Refuses an empty target or one with a control character (below 32, or 127 to 159).
Status check_launch_target(std::string_view target);

// "Failed to launch '<target>' (Win32 code <code>)": ShellExecuteW returned `code` (32 or less).
std::string launch_failure_text(std::string_view target, long long code);
// "Failed to launch '<target>' (<reason>)", for shells that report a reason instead of a code.
std::string launch_failure_text(std::string_view target, std::string_view reason);

}  // namespace zivo
