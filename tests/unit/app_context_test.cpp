/*
 * Checks the overlay's app-context helpers. executable_name reduces a path in either slash style
 * to a lower-case name, and classify_app picks a mode and display name from that name and the
 * full-screen flag. counts_as_maximized combines the window state with that result, and
 * app_context_to_json serialises it.
 */
#include "core/overlay/app_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zivo {
namespace {

// Both slash kinds split the path, and a trailing slash or an empty path gives an empty name.
// Lower-casing comes after the suffix check, so Game.Exe keeps its suffix, in lower case.
TEST(AppContext, ExecutableNameIsTheLowerCaseFileNameWithoutExe) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe", "chrome"},
      {"C:\\XboxGames\\Minecraft\\Minecraft.Windows.exe", "minecraft.windows"},
      {"D:\\Office\\WINWORD.EXE", "winword"},
      {"C:\\Games\\Game.Exe", "game.exe"},  // only ".exe" and ".EXE" are cut
      {"/usr/lib/firefox/firefox", "firefox"},
      {"C:/mixed\\path/Obsidian.exe", "obsidian"},
      {"notepad.exe", "notepad"},
      {"", ""},
      {"C:\\trailing\\", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(executable_name(path), name) << path;
}

struct ClassifyCase {
  std::string name;
  bool full_screen;
  AppContextEvent expected;
};

// The tables are searched in order, games first. Depending on the table, a name matches by
// equality, prefix or containment. With no match, a full-screen app becomes a game named by the
// name with its first letter raised (vlc gives Vlc, 7zfm stays 7zfm); otherwise it is desktop. A
// shell name or an empty name stays desktop even in full screen.
TEST(AppContext, ClassifiesByTableOrderAndFullScreen) {
  const std::vector<ClassifyCase> cases = {
      {"", false, {"desktop", "Desktop"}},
      {"", true, {"desktop", "Desktop"}},
      {"explorer", true, {"desktop", "Desktop"}},
      {"explorer2", false, {"desktop", "Desktop"}},  // shell names must be equal
      {"minecraft.windows", false, {"game", "Minecraft"}},
      {"valorant-win64-shipping", false, {"game", "Valorant"}},
      {"league of legends", false, {"game", "League of Legends"}},
      {"chrome", false, {"browser", "Chrome"}},
      {"chrome", true, {"game", "Chrome"}},
      {"chromeportable", false, {"browser", "Chrome"}},  // starts with the key
      {"chromium", false, {"desktop", "Desktop"}},       // neither equal nor starting with "chrome"
      {"chromium", true, {"game", "Chromium"}},
      {"msedge", false, {"browser", "Edge"}},
      {"zen", false, {"browser", "Zen"}},
      {"winword", false, {"office", "Word"}},
      {"excel", true, {"office", "Excel"}},
      {"soffice.bin", false, {"office", "LibreOffice"}},
      {"notepad", false, {"desktop", "Desktop"}},
      {"vlc", true, {"game", "Vlc"}},
      {"7zfm", true, {"game", "7zfm"}},
      // Games come before browsers and office: first match wins.
      {"arcminecraft", false, {"game", "Minecraft"}},
      {"operawps", false, {"browser", "Opera"}},
      // The game table's "cs2" is contained in this name, so it is a game.
      {"docs2go", false, {"game", "CS2"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_app(c.name, c.full_screen), c.expected)
        << c.name << (c.full_screen ? " full screen" : "");
  }
}

// Word counts as maximized whatever its window state; a browser counts only when its window is
// maximized.
TEST(AppContext, WordCountsAsMaximizedEvenWhenRestored) {
  const AppContextEvent word = classify_app("winword", false);
  EXPECT_TRUE(counts_as_maximized(false, word));
  EXPECT_TRUE(counts_as_maximized(true, word));
  const AppContextEvent browser = classify_app("firefox", false);
  EXPECT_FALSE(counts_as_maximized(false, browser));
  EXPECT_TRUE(counts_as_maximized(true, browser));
}

// The dump lists mode before app_name.
TEST(AppContext, EventSerialisesModeAndAppName) {
  EXPECT_EQ(app_context_to_json({"game", "CS:GO"}).dump(), R"({"mode":"game","app_name":"CS:GO"})");
}

}  // namespace
}  // namespace zivo
