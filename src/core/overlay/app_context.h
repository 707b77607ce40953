#pragma once
// What kind of application is in front: the "zivo://app-context" payload, derived from the
// foreground process's executable name.
#include <string>
#include <string_view>

#include "core/common/json.h"

namespace zivo {

struct AppContextEvent {
  std::string mode;      // "desktop", "browser", "game" or "office"
  std::string app_name;  // display name
  bool operator==(const AppContextEvent&) const = default;
};

Json app_context_to_json(const AppContextEvent& event);

// "C:\\Games\\Minecraft.Windows.exe" -> "minecraft.windows". Takes the part after the last
// separator (either kind), cuts before the first ".exe", then before the first ".EXE", and lower-
// cases ASCII letters. Other spellings such as ".Exe" stay in the name.
std::string executable_name(std::string_view image_path);

enum class AppKind { kShell, kGame, kBrowser, kOffice, kOther };

struct AppMatch {
  AppKind kind = AppKind::kOther;
  std::string_view display_name;  // empty for shell and other
  bool operator==(const AppMatch&) const = default;
};

// Searches the shell, games, browsers and office tables in that order; the first entry wins.
AppMatch match_app(std::string_view name);

// `name` as executable_name gives it; empty when the process is unknown or is Zivo itself.
AppContextEvent classify_app(std::string_view name, bool full_screen);

// Office documents count as maximized even in a restored window: the notch would cover their
// ribbon otherwise.
bool counts_as_maximized(bool zoomed, const AppContextEvent& context);

}  // namespace zivo
