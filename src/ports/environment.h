#pragma once
// Process environment and per-user folders, as UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace zivo {

std::optional<std::string> get_environment(std::string_view name);
bool set_environment(std::string_view name, std::string_view value);

// The platform's own per-user data folder used when LOCALAPPDATA is not set; none on Windows.
std::optional<std::string> platform_data_home();

}  // namespace zivo

namespace zivo {

// Full path of the running executable, UTF-8; empty when it cannot be found.
std::string executable_path();

}  // namespace zivo
