#pragma once
// The files beside state.json: a document Zivo could not read, kept for the user to recover, and
// the names the replacing writer leaves behind when it is killed mid-write.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zivo {

// Invalid documents kept at once; older ones go, so a file broken at every start cannot pile up.
inline constexpr std::size_t kKeptInvalidStateFiles = 3;

// "state.invalid-<unix seconds>.json"; a second one in the same second gets "-2", "-3" ... before
// ".json".
std::string invalid_state_file_name(std::int64_t unix_seconds, int attempt = 1);

// Of the names in a folder, the kept invalid documents to remove so that at most `keep` remain
// (the oldest go first; other names are never chosen).
std::vector<std::string> invalid_state_files_to_remove(const std::vector<std::string>& names,
                                                       std::size_t keep = kKeptInvalidStateFiles);

// "state.json was not a valid document (<reason>); kept as <name>" and its failure form.
std::string invalid_state_kept_message(std::string_view reason, std::string_view kept_name);
std::string invalid_state_not_kept_message(std::string_view reason, std::string_view error);

}  // namespace zivo
