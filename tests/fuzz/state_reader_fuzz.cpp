// state.json reader: any bytes must give a document or a failure text, never a crash; a document
// that reads must write and read back to itself; and whatever the strict parser accepts, the
// ordinary parser must accept with the same value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/common/strict_json.h"
#include "core/state/state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto parsed = zivo::parse_json_strict(text);
  if (parsed.ok()) {
    const auto plain = zivo::Json::parse(text.begin(), text.end(), nullptr, false);
    if (plain.is_discarded() || plain != parsed.value()) __builtin_trap();
  } else if (parsed.error().empty()) {
    __builtin_trap();
  }

  const auto state = zivo::read_state_text(text);
  if (!state.ok()) {
    if (state.error().empty()) __builtin_trap();
    return 0;
  }
  const std::string written = zivo::write_state_text(state.value());
  const auto again = zivo::read_state_text(written);
  if (!again.ok() || !(again.value() == state.value())) __builtin_trap();
  if (zivo::write_state_text(again.value()) != written) __builtin_trap();
  return 0;
}
