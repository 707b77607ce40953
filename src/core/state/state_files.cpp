/*
 * Names, orders and prunes the copies kept of an unreadable state.json. invalid_state_file_name
 * builds a name from a clock reading and an attempt number. invalid_state_files_to_remove parses
 * such names back into (seconds, attempt) stamps and picks the oldest beyond the kept count.
 * Builder and parser must agree on the prefix, the suffix and the optional "-N" part, because a
 * name the parser rejects is never chosen for removal. The two message builders only format text.
 */
#include "core/state/state_files.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace zivo {
namespace {

constexpr std::string_view kInvalidPrefix = "state.invalid-";
constexpr std::string_view kJsonSuffix = ".json";

// Accepts only decimal digits that fill the whole text, so "-5", "+5", " 5" and "" give nothing.
// More than 19 digits are refused outright, and from_chars reports any other overflow as an error.
std::optional<std::uint64_t> whole_number(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// (seconds, attempt) of a kept invalid document's name; none for any other name.
std::optional<std::pair<std::uint64_t, std::uint64_t>> invalid_state_stamp(std::string_view name) {
  if (!name.starts_with(kInvalidPrefix) || !name.ends_with(kJsonSuffix)) return std::nullopt;
  name.remove_prefix(kInvalidPrefix.size());
  name.remove_suffix(kJsonSuffix.size());
  const auto dash = name.find('-');
  const auto seconds = whole_number(name.substr(0, dash));
  if (!seconds) return std::nullopt;
  // A name without a dash is a first attempt and sorts as attempt 1, matching the builder, which
  // adds no suffix for attempt 1. Example: "state.invalid-500.json" gives (500, 1) and
  // "state.invalid-500-2.json" gives (500, 2).
  if (dash == std::string_view::npos) return std::pair{*seconds, std::uint64_t{1}};
  const auto attempt = whole_number(name.substr(dash + 1));
  if (!attempt) return std::nullopt;
  return std::pair{*seconds, *attempt};
}

}  // namespace

std::string invalid_state_file_name(std::int64_t unix_seconds, int attempt) {
  // A negative clock reading is written as 0, so the name never holds a minus sign that
  // whole_number would refuse and leave out of pruning.
  std::string name = std::string(kInvalidPrefix) + std::to_string(unix_seconds < 0 ? 0 : unix_seconds);
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return name + std::string(kJsonSuffix);
}

std::vector<std::string> invalid_state_files_to_remove(const std::vector<std::string>& names, std::size_t keep) {
  std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string>> kept;
  for (const auto& name : names) {
    if (const auto stamp = invalid_state_stamp(name)) kept.emplace_back(stamp->first, stamp->second, name);
  }
  // With no more matching names than `keep` nothing goes, and keep 0 removes every match.
  if (kept.size() <= keep) return {};
  // Tuples sort numerically by seconds, then attempt, then name, so 9 comes before 10. For keep 3
  // and stamps (10,1), (10,2), (20,1), (30,1), (40,1), the loop below picks (10,1) and (10,2).
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> remove;
  // Written as i + keep < size so the unsigned subtraction size - keep is never needed.
  for (std::size_t i = 0; i + keep < kept.size(); ++i) remove.push_back(std::get<2>(kept[i]));
  return remove;
}

std::string invalid_state_kept_message(std::string_view reason, std::string_view kept_name) {
  return "state.json was not a valid document (" + std::string(reason) + "); kept as " + std::string(kept_name);
}

std::string invalid_state_not_kept_message(std::string_view reason, std::string_view error) {
  return "state.json was not a valid document (" + std::string(reason) + ") and could not be kept: " +
         std::string(error);
}

}  // namespace zivo
