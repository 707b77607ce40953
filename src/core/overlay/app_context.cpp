/*
 * Classifies the foreground process by its executable name. executable_name reduces an image path
 * to a lowercase base name. match_app tries fixed tables in a set order: shell names must be
 * equal, games and office apps match by substring, browsers by prefix. classify_app maps the match
 * and the full-screen state to a mode and a display name, which app_context_to_json sends.
 */
#include "core/overlay/app_context.h"

#include "core/common/ascii.h"

#include <array>
#include <utility>

namespace zivo {
namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// Exact equality: a name that only contains "explorer" is not the shell.
constexpr std::array<std::string_view, 4> kShell = {"explorer", "searchhost", "shellexperiencehost",
                                                    "startmenuexperiencehost"};

// Substring keys, checked before browsers, so a game wins over a browser prefix. Keys with a
// space, such as "league of legends", match only names that keep the space.
constexpr std::array<Entry, 20> kGames = {{
    {"valorant", "Valorant"},
    {"cs2", "CS2"},
    {"csgo", "CS:GO"},
    {"league of legends", "League of Legends"},
    {"dota2", "Dota 2"},
    {"genshinimpact", "Genshin Impact"},
    {"robloxplayerbeta", "Roblox"},
    {"minecraft", "Minecraft"},
    {"gta5", "GTA V"},
    {"eldenring", "Elden Ring"},
    {"cyberpunk2077", "Cyberpunk 2077"},
    {"r5apex", "Apex Legends"},
    {"fortniteclient", "Fortnite"},
    {"overwatch", "Overwatch"},
    {"rocketleague", "Rocket League"},
    {"honkaistarrail", "Honkai: Star Rail"},
    {"wutheringwaves", "Wuthering Waves"},
    {"zenlesszonezero", "Zenless Zone Zero"},
    {"terraria", "Terraria"},
    {"stardew valley", "Stardew Valley"},
}};

// Prefix keys: "zen" would match "zenlesszonezero", but the game table is searched first, so that
// name stays Zenless Zone Zero. "arc" matches any name that starts with it.
constexpr std::array<Entry, 9> kBrowsers = {{
    {"brave", "Brave"},
    {"chrome", "Chrome"},
    {"msedge", "Edge"},
    {"firefox", "Firefox"},
    {"opera", "Opera"},
    {"vivaldi", "Vivaldi"},
    {"arc", "Arc"},
    {"zen", "Zen"},
    {"waterfox", "Waterfox"},
}};

constexpr std::array<Entry, 9> kOffice = {{
    {"winword", "Word"},
    {"excel", "Excel"},
    {"powerpnt", "PowerPoint"},
    {"onenote", "OneNote"},
    {"notion", "Notion"},
    {"obsidian", "Obsidian"},
    {"soffice", "LibreOffice"},
    {"acrobat", "Acrobat"},
    {"wps", "WPS Office"},
}};

const AppContextEvent kDesktop{"desktop", "Desktop"};


}  // namespace

Json app_context_to_json(const AppContextEvent& event) {
  return Json{{"mode", event.mode}, {"app_name", event.app_name}};
}

// Either separator counts, so "/opt/App.EXE" gives "app".
std::string executable_name(std::string_view image_path) {
  const auto separator = image_path.find_last_of("\\/");
  std::string_view name =
      separator == std::string_view::npos ? image_path : image_path.substr(separator + 1);
  for (const std::string_view suffix : {std::string_view(".exe"), std::string_view(".EXE")}) {
    // find takes the first occurrence, so "tool.exe.old.exe" gives "tool".
    const auto cut = name.find(suffix);
    if (cut != std::string_view::npos) name = name.substr(0, cut);
  }
  std::string lower(name);
  // Only ASCII letters are lowered; other bytes pass through unchanged.
  for (char& c : lower) c = ascii_lower(c);
  return lower;
}

AppMatch match_app(std::string_view name) {
  for (const auto shell : kShell) {
    if (name == shell) return {AppKind::kShell, {}};
  }
  for (const auto& [key, display] : kGames) {
    if (name.find(key) != std::string_view::npos) return {AppKind::kGame, display};
  }
  for (const auto& [key, display] : kBrowsers) {
    if (name.starts_with(key)) return {AppKind::kBrowser, display};
  }
  for (const auto& [key, display] : kOffice) {
    if (name.find(key) != std::string_view::npos) return {AppKind::kOffice, display};
  }
  return {};
}

AppContextEvent classify_app(std::string_view name, bool full_screen) {
  // Empty means the process is unknown or is Zivo itself; both count as the desktop.
  if (name.empty()) return kDesktop;
  const AppMatch match = match_app(name);
  switch (match.kind) {
    case AppKind::kShell:
      return kDesktop;
    case AppKind::kGame:
      return {"game", std::string(match.display_name)};
    case AppKind::kBrowser:
      // A browser in full screen is reported as a game.
      return {full_screen ? "game" : "browser", std::string(match.display_name)};
    case AppKind::kOffice:
      return {"office", std::string(match.display_name)};
    case AppKind::kOther:
      break;
  }
  // An unlisted app counts as the desktop in a window. In full screen it counts as a game named
  // after its executable with the first ASCII letter raised: "mygame" becomes "Mygame". title[0]
  // exists because empty names returned above.
  if (!full_screen) return kDesktop;
  std::string title(name);
  title[0] = ascii_upper(title[0]);
  return {"game", title};
}

// Only the office mode overrides the window's own zoomed state.
bool counts_as_maximized(bool zoomed, const AppContextEvent& context) {
  return zoomed || context.mode == "office";
}

}  // namespace zivo
