/*
 * Reads and sets process environment variables, derives the per-user data folder from
 * XDG_DATA_HOME or HOME, and finds the running program's own path through /proc/self/exe.
 */
#include <cstdlib>

#include "ports/environment.h"

namespace zivo {

std::optional<std::string> get_environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool set_environment(std::string_view name, std::string_view value) {
  return ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1) == 0;
}

std::optional<std::string> platform_data_home() {
  // XDG_DATA_HOME counts only when it is an absolute path; an empty or relative value falls
  // through to HOME plus /.local/share.
  if (auto xdg = get_environment("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/') return xdg;
  if (auto home = get_environment("HOME"); home && !home->empty()) return *home + "/.local/share";
  return std::nullopt;
}

}  // namespace zivo

#include <unistd.h>

#include <climits>

namespace zivo {

std::string executable_path() {
  char buffer[PATH_MAX];
  const ssize_t size = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink does not add a terminating NUL, so the string is built from the returned length; a
  // failed read gives an empty path.
  if (size <= 0) return {};
  return std::string(buffer, static_cast<size_t>(size));
}

}  // namespace zivo
