// The update feed reader: any bytes give a release or the schema text, never a crash; a release
// makes a check result whose version has no leading "v", and the download rules accept or refuse
// its address with one of their texts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/updater/updater.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto release = zivo::read_update_feed(body);
  if (!release.ok()) {
    if (release.error().empty()) __builtin_trap();
    return 0;
  }
  const auto result = zivo::make_check_result("1.0.28", release.value());
  if (!result.latest_version.empty() && (result.latest_version[0] == 'v' || result.latest_version[0] == 'V')) __builtin_trap();
  (void)zivo::to_json(result).dump();
  if (result.download_url) {
    const auto plan = zivo::plan_download(*result.download_url, result.sha256);
    if (plan.ok() && plan.value().expected_sha256.size() != 64) __builtin_trap();
    if (!plan.ok() && plan.error().empty()) __builtin_trap();
  }
  return 0;
}
