// Launch at start-up as an XDG autostart entry; see core/resource/autostart_entry.h for its text.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/resource/autostart_entry.h"
#include "ports/environment.h"
#include "ports/files.h"
#include "ports/startup_entry.h"

namespace zivo {
namespace {

// Read on every call: the user's session may change the variables only through a restart, but
// tests point them at a private folder.
std::optional<std::filesystem::path> entry_file() {
  auto folder = autostart_folder(get_environment("XDG_CONFIG_HOME"), get_environment("HOME"));
  if (!folder) return std::nullopt;
  return std::filesystem::path(*folder) / kAutostartFileName;
}

std::string with_reason(std::string_view text, const std::string& reason) {
  return std::string(text) + " (" + reason + ")";
}

class XdgStartupEntry : public StartupEntry {
 public:
  bool is_enabled() override {
    const auto file = entry_file();
    if (!file) return false;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    return autostart_entry_enabled(text.str());
  }

  Result<bool> set_enabled(bool enabled) override {
    const auto file = entry_file();
    if (!enabled) {
      if (!file) return false;
      std::error_code error;
      std::filesystem::remove(*file, error);
      // A missing entry is what was asked for.
      if (error && error != std::errc::no_such_file_or_directory) {
        return fail(with_reason(kRemoveStartupFailed, error.message()));
      }
      return false;
    }
    if (!file) return fail(with_reason(kRegisterStartupFailed, "neither XDG_CONFIG_HOME nor HOME is set"));
    const std::string executable = clean_executable_path(executable_path());
    if (executable.empty()) return fail(std::string(kResolveExecutableFailed) + "/proc/self/exe cannot be read");
    auto text = autostart_entry_text(executable);
    if (!text) return fail(std::string(kResolveExecutableFailed) + text.error());
    std::error_code error;
    std::filesystem::create_directories(file->parent_path(), error);
    if (error) return fail(with_reason(kRegisterStartupFailed, error.message()));
    if (auto written = write_file_replacing(*file, text.value()); !written) {
      return fail(with_reason(kRegisterStartupFailed, written.error()));
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<StartupEntry> make_system_startup_entry() { return std::make_unique<XdgStartupEntry>(); }

}  // namespace zivo
