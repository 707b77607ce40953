// Toast payloads and desktop notification texts come from any app on the machine: any bytes must
// give a notification whose texts are short, one line, valid UTF-8 and without control characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/common/unicode_text.h"
#include "core/notifications/notification_sources.h"
#include "core/notifications/toast_payload.h"

namespace {

void check_text(std::string_view text, bool may_be_empty) {
  if (text.size() > zivo::kMaxNotificationTextBytes) __builtin_trap();
  if (!may_be_empty && text.empty()) __builtin_trap();
  for (std::size_t pos = 0; pos < text.size();) {
    const auto cp = zivo::decode_utf8_at(text, pos);
    if (cp.value == 0xFFFD && cp.length == 1) __builtin_trap();  // malformed UTF-8 passed on
    if (cp.value < 0x20 || (cp.value >= 0x7F && cp.value <= 0x9F)) __builtin_trap();
    pos += cp.length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto toast = zivo::toast_notification(1, input.substr(0, input.size() / 4), input, 0);
  check_text(toast.title, false);
  check_text(toast.body, true);
  check_text(toast.app_name, false);

  const auto third = input.size() / 3;
  const auto desktop =
      zivo::desktop_notification(1, input.substr(0, third), input.substr(third, third), input.substr(2 * third), 0);
  check_text(desktop.title, false);
  check_text(desktop.body, true);
  check_text(desktop.app_name, false);
  return 0;
}
