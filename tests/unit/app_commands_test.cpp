// The command surface as the pages see it, through the application object.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <set>
#include <sstream>

#include "app_platform_fakes.h"
#include "app/app.h"
#include "app/commands/pending_commands.h"
#include "core/commands/command_table.h"
#include "../support/file_text.h"

namespace zivo {
namespace {

using test::CountingMemory;
using test::MemoryStartupEntry;
using test::RecordingLauncher;

using test::read_file;

// Each test gets a fresh App wired to a WindowShell and to recording fakes for the launcher,
// memory and startup entry. Its files live under its own temporary folder, which the destructor
// removes.
class AppCommands : public ::testing::Test {
 protected:
  // folder_ and the fakes are declared before app_, so they are built first and app_paths(folder_)
  // and the references handed to App are ready. Moving app_ above them would pass App unbuilt
  // objects.
  AppCommands()
      : folder_(test::fresh_folder("zivo-app-test-")),
        app_(shell_, {launcher_, memory_, startup_entry_}, app_paths(folder_), default_state()) {}
  ~AppCommands() override { std::filesystem::remove_all(folder_); }

  // The optional CallOrder names the calling page and that page's sequence number for this call.
  Result<Json> call(std::string_view cmd, const Json& args = Json(), const std::optional<CallOrder>& order = {}) {
    return test::call_command(app_, shell_, cmd, args, order);
  }

  std::filesystem::path folder_;
  test::WindowShell shell_;
  RecordingLauncher launcher_;
  CountingMemory memory_;
  MemoryStartupEntry startup_entry_;
  App app_;
};

// kPendingCommands may name only commands in the table. A table command has a handler exactly when
// it is not pending, because EXPECT_NE on two booleans is an exclusive or.
TEST_F(AppCommands, EveryCommandIsEitherHandledOrPendingButNotBoth) {
  std::set<std::string_view> pending(std::begin(kPendingCommands), std::end(kPendingCommands));
  for (std::string_view name : pending) EXPECT_NE(find_command(name), nullptr) << name;
  for (const auto& command : all_commands()) {
    EXPECT_NE(app_.commands().has_handler(command.name), pending.contains(command.name)) << command.name;
  }
}

TEST_F(AppCommands, PendingAndUnknownCommandsAnswerWithATextNamingThem) {
  auto pending = call("get_installed_apps");
  ASSERT_FALSE(pending);
  EXPECT_EQ(pending.error(), "get_installed_apps is not available yet");
  auto unknown = call("format_disk");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "unknown command `format_disk`");
}

TEST_F(AppCommands, VersionIsTheShellVersion) {
  auto version = call("get_app_version");
  ASSERT_TRUE(version);
  EXPECT_EQ(version.value(), "1.0.28");
}

// The key is misspelt as nxt, so the required `next` is missing. The refusal must leave the file
// unwritten, nothing announced and the store at its default.
TEST_F(AppCommands, SaveWithoutItsArgumentIsRefusedAndChangesNothing) {
  auto refused = call("save_persisted_state", Json{{"nxt", Json::object()}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "save_persisted_state: missing required argument `next`");
  EXPECT_FALSE(std::filesystem::exists(app_paths(folder_).state_file));
  EXPECT_TRUE(shell_.deliveries().empty());
  EXPECT_EQ(app_.store().snapshot(), default_state());
}

// The extra top-level argument and the unknown field inside the document are both accepted. The
// stored state still equals next, so the unknown field is dropped, and the file text must match
// write_state_text exactly.
TEST_F(AppCommands, SaveReplacesMemoryAnnouncesToEveryWindowAndWritesTheFile) {
  ZivoPersistedState next = default_state();
  next.theme.accent_color = "#FF0000";
  next.has_accepted_eula = true;
  Json sent = state_to_json(next);
  sent["not_in_schema"] = true;

  auto saved = call("save_persisted_state", Json{{"next", sent}, {"extra", 1}});
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_TRUE(saved.value().is_null());
  EXPECT_EQ(app_.store().snapshot(), next);
  EXPECT_EQ(app_.state().accent_color.get(), "#FF0000");
  EXPECT_EQ(read_file(app_paths(folder_).state_file), write_state_text(next));

  const auto deliveries = shell_.deliveries();
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].label, "*");
  // A save is announced once to every window as state-sync with the full state. saves is empty
  // because this call carried no CallOrder.
  const Json message = Json::parse(deliveries[0].message);
  EXPECT_EQ(message["event"], "zivo://state-sync");
  EXPECT_EQ(message["payload"], state_to_json(next));
  EXPECT_EQ(message["saves"], Json::object());
}

TEST_F(AppCommands, ASaveOlderThanOneAppliedFromTheSamePageIsAnsweredWithoutBeingApplied) {
  // Each numbered state differs in its session count and its accent; for example, n = 5 gives
  // "#00000" + "5" = #000005.
  const auto numbered = [](std::uint32_t n) {
    ZivoPersistedState state = default_state();
    state.completed_focus_sessions = n;
    state.theme.accent_color = "#00000" + std::to_string(n);
    return state;
  };
  const auto save = [&](std::uint32_t n, std::optional<CallOrder> order) {
    return call("save_persisted_state", Json{{"next", state_to_json(numbered(n))}}, order);
  };
  // Page p sent 5 then 4; they arrive the other way round. Page q has its own count.
  ASSERT_TRUE(save(5, CallOrder{"p", 5}));
  // Page p's 4 arrives after its 5. The call still succeeds with null, but the store, the live
  // accent and the file all stay at 5.
  auto stale = save(4, CallOrder{"p", 4});
  ASSERT_TRUE(stale) << stale.error();
  EXPECT_TRUE(stale.value().is_null());
  EXPECT_EQ(app_.store().snapshot(), numbered(5));
  EXPECT_EQ(app_.state().accent_color.get(), "#000005");
  EXPECT_EQ(read_file(app_paths(folder_).state_file), write_state_text(numbered(5)));

  // q's count is separate from p's, so its 1 is applied even though it is lower than p's 5.
  ASSERT_TRUE(save(1, CallOrder{"q", 1}));
  EXPECT_EQ(app_.store().snapshot(), numbered(1));

  std::vector<Json> echoes;
  for (const auto& delivery : shell_.deliveries()) echoes.push_back(Json::parse(delivery.message));
  // Only the two applied saves were announced. Each saves map holds the highest applied number per
  // page so far, so p's 5 is still listed beside q's 1.
  ASSERT_EQ(echoes.size(), 2u);
  EXPECT_EQ(echoes[0]["payload"], state_to_json(numbered(5)));
  EXPECT_EQ(echoes[0]["saves"], (Json{{"p", 5}}));
  EXPECT_EQ(echoes[1]["payload"], state_to_json(numbered(1)));
  EXPECT_EQ(echoes[1]["saves"], (Json{{"p", 5}, {"q", 1}}));
}

// The state file holds broken JSON before the first save. It is kept once as a state.invalid- copy
// with its text unchanged, and the log names it only once, even after a second save.
TEST_F(AppCommands, TheFirstSaveKeepsAnInvalidStateFileAndSaysSoOnceInTheLog) {
  std::ofstream(app_paths(folder_).state_file, std::ios::binary) << "{\"todos\": [],,}";
  ASSERT_TRUE(call("save_persisted_state", Json{{"next", state_to_json(default_state())}}));
  ASSERT_TRUE(call("save_persisted_state", Json{{"next", state_to_json(default_state())}}));
  std::vector<std::string> kept;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("state.invalid-", 0) == 0) kept.push_back(name);
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(read_file(folder_ / kept[0]), "{\"todos\": [],,}");
  const std::string log = read_file(app_paths(folder_).diag_log);
  const auto first = log.find("] state.json was not a valid document (");
  ASSERT_NE(first, std::string::npos) << log;
  // Searching again from just past the first hit must find nothing, so the line appears only once.
  EXPECT_EQ(log.find("state.json was not", first + 3), std::string::npos) << log;
}

// A negative water goal is refused by the state reader, whose text names the field. Nothing is
// written or announced.
TEST_F(AppCommands, AnInvalidDocumentFailsWithTheReadersTextAndChangesNothing) {
  Json sent = state_to_json(default_state());
  sent["water_goal_ml"] = -1;
  auto refused = call("save_persisted_state", Json{{"next", sent}});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("water_goal_ml"), std::string::npos) << refused.error();
  EXPECT_FALSE(std::filesystem::exists(app_paths(folder_).state_file));
  EXPECT_TRUE(shell_.deliveries().empty());
}

TEST_F(AppCommands, ReadingTheStateLeavesADiagnosticLine) {
  auto state = call("get_persisted_state");
  ASSERT_TRUE(state);
  EXPECT_EQ(state.value(), state_to_json(default_state()));
  // The diagnostic line carries the default theme's eye and background styles.
  EXPECT_NE(read_file(app_paths(folder_).diag_log).find("] get_persisted_state eye=visor bg=blend\n"),
            std::string::npos);
}

// The line break in eye_style must be written escaped as backslash-n. The log then holds exactly
// one line, and the forged-looking text stays inside it.
TEST_F(AppCommands, AThemeValueWithALineBreakCannotForgeALogLine) {
  Json sent = state_to_json(default_state());
  sent["theme"]["eye_style"] = "visor\n[1700000000] boot eye=forged";
  ASSERT_TRUE(call("save_persisted_state", Json{{"next", sent}}));
  ASSERT_TRUE(call("get_persisted_state"));
  std::istringstream lines(read_file(app_paths(folder_).diag_log));
  std::string line;
  int entries = 0;
  while (std::getline(lines, line)) {
    ++entries;
    EXPECT_NE(line.find("get_persisted_state eye=visor\\n[1700000000] boot eye=forged bg=blend"), std::string::npos)
        << line;
  }
  EXPECT_EQ(entries, 1);
}

// Surrounding spaces are trimmed, the scheme and host are lower-cased and a root path is added. A
// mailto URL is refused without reaching the launcher.
TEST_F(AppCommands, ExternalUrlsAreCheckedThenOpenedNormalised) {
  auto opened = call("open_external_url", Json{{"url", "  HTTPS://Example.com  "}});
  ASSERT_TRUE(opened) << opened.error();
  ASSERT_EQ(launcher_.opened.size(), 1u);
  EXPECT_EQ(launcher_.opened[0], "https://example.com/");

  auto refused = call("open_external_url", Json{{"url", "mailto:ann@example.com"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Only http/https URLs are supported");
  EXPECT_EQ(launcher_.opened.size(), 1u);

  // An internationalised host goes through the platform's IDNA mapping.
  auto idn = call("open_external_url", Json{{"url", "https://B\xC3\xBC" "cher.example/"}});
  ASSERT_TRUE(idn) << idn.error();
  ASSERT_EQ(launcher_.opened.size(), 2u);
  EXPECT_EQ(launcher_.opened[1], "https://xn--bcher-kva.example/");
}

// quit_zivo asks the shell to end the loop with exit code 0.
TEST_F(AppCommands, QuitRestoresThenEndsTheLoopWithCodeZero) {
  auto quit = call("quit_zivo");
  ASSERT_TRUE(quit);
  EXPECT_EQ(shell_.exit_code(), 0);
}

// The notch box, sent without a radius, gets 12. The taskbar box is missing its width, so it is
// refused with that field named, and the stored box stays at kInitialTaskbarHitBox.
TEST_F(AppCommands, HitBoxesAreStoredForTheWatcherWithARadiusOfTwelveWhenLeftOut) {
  ASSERT_TRUE(call("update_hit_box", Json{{"hitBox", {{"x", 144}, {"y", 0}, {"width", 492}, {"height", 274}}}}));
  EXPECT_EQ(app_.state().notch_hit_box.get(), (HitBox{144, 0, 492, 274, 12}));

  auto refused = call("update_taskbar_hit_box", Json{{"hitBox", {{"x", 1}, {"y", 2}, {"height", 3}}}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "hit box: missing field `width`");
  EXPECT_EQ(app_.state().taskbar_hit_box.get(), kInitialTaskbarHitBox);
}

// Gaming mode updates both the live state and the store snapshot but writes no state file. It
// sends one gaming-mode event whose payload is the bare flag.
TEST_F(AppCommands, GamingModeLivesInMemoryAndIsAnnounced) {
  ASSERT_TRUE(call("set_gaming_mode", Json{{"enabled", true}}));
  EXPECT_TRUE(app_.state().gaming_mode);
  EXPECT_TRUE(app_.store().snapshot().taskbar.gaming_mode);
  EXPECT_FALSE(std::filesystem::exists(app_paths(folder_).state_file));
  const auto deliveries = shell_.deliveries();
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].message, R"({"event":"zivo://gaming-mode","payload":true})");
}

// get_eco_sleep starts true, and set_eco_sleep answers with the value it set.
TEST_F(AppCommands, EcoSleepStartsOnAndReportsWhatWasSet) {
  EXPECT_EQ(call("get_eco_sleep").value(), true);
  EXPECT_EQ(call("set_eco_sleep", Json{{"enabled", false}}).value(), false);
  EXPECT_EQ(call("get_eco_sleep").value(), false);
  ASSERT_TRUE(call("set_pinned_open", Json{{"pinned", true}}));
  EXPECT_TRUE(app_.state().pinned_open);
}

// An emit from the page in "main" is re-sent to every window ("*"), wrapped as event and payload.
TEST_F(AppCommands, PageEmitsFanOutToEveryWindow) {
  app_.on_emit("main", "zivo://lyrics-sync", Json{{"line", 3}});
  const auto deliveries = shell_.deliveries();
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].label, "*");
  EXPECT_EQ(Json::parse(deliveries[0].message), (Json{{"event", "zivo://lyrics-sync"}, {"payload", {{"line", 3}}}}));
}

// The 780-wide window sits at x = 570, which is (1920 − 780) / 2, centred on a 1920-wide screen.
// It starts click-through and unfocusable.
TEST_F(AppCommands, SetUpBuildsTheClickThroughNotchWindowAtTheTopCentre) {
  ASSERT_TRUE(app_.on_setup());
  ASSERT_TRUE(shell_.windows_.contains("main"));
  EXPECT_EQ(shell_.windows_["main"].width, 780);
  EXPECT_EQ(shell_.windows_["main"].height, 300);
  EXPECT_TRUE(shell_.click_through_["main"]);
  EXPECT_FALSE(shell_.focusable_["main"]);
  EXPECT_EQ(shell_.rects_["main"].x, 570);
  EXPECT_EQ(app_.state().notch_left, 570);
}

TEST_F(AppCommands, NotchPositionMovesTheWindowAndTellsTheWatcherButLeavesTheThemeAlone) {
  ASSERT_TRUE(app_.on_setup());
  struct Case {
    const char* align;
    double scale;
    int x, width, scale_milli;
  };
  // At scale 1.5 the width grows to 780 × 1.5 = 1170, and centring gives (1920 − 1170) / 2 = 375.
  // scale_milli is the scale times 1000. The unknown align "middle" is expected to land where
  // "center" does.
  const Case cases[] = {
      {"center", 1.0, 570, 780, 1000}, {"right", 1.0, 995, 780, 1000}, {"left", 1.0, 0, 780, 1000},
      {"middle", 1.0, 570, 780, 1000}, {"center", 1.5, 375, 1170, 1500},
  };
  for (const auto& c : cases) {
    shell_.screen_ = ScreenInfo{1920, 1080, c.scale};
    ASSERT_TRUE(call("set_notch_position", Json{{"align", c.align}}));
    const WindowRect rect = shell_.rects_["main"];
    EXPECT_EQ(rect.x, c.x) << c.align << " at " << c.scale;
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(rect.width, c.width);
    EXPECT_EQ(app_.state().notch_left, c.x);
    EXPECT_EQ(app_.state().scale_milli, c.scale_milli);
  }
  // set_notch_position only moves the window; the stored notch_position and the persisted state
  // stay at their defaults.
  EXPECT_EQ(app_.state().notch_position.get(), "center");
  EXPECT_EQ(app_.store().snapshot(), default_state());

  // A primary monitor right of a 2560-wide one: the window and the hover test move with it.
  shell_.screen_ = ScreenInfo{1920, 1080, 1.0, 2560, 0};
  ASSERT_TRUE(call("set_notch_position", Json{{"align", "center"}}));
  EXPECT_EQ(shell_.rects_["main"].x, 2560 + 570);
  EXPECT_EQ(app_.state().notch_left, 2560 + 570);
}

// focusable follows the flag, so the notch window accepts focus only while the page reports input
// focus.
TEST_F(AppCommands, InputFocusSetsTheFlagAndLetsTheWindowTakeTheFocusOnlyMeanwhile) {
  ASSERT_TRUE(app_.on_setup());
  EXPECT_FALSE(shell_.focusable_["main"]);
  ASSERT_TRUE(call("set_input_focus", Json{{"focused", true}}));
  EXPECT_TRUE(app_.state().notch_input_focus);
  EXPECT_TRUE(shell_.focusable_["main"]);
  ASSERT_TRUE(call("set_input_focus", Json{{"focused", false}}));
  EXPECT_FALSE(app_.state().notch_input_focus);
  EXPECT_FALSE(shell_.focusable_["main"]);

  // No taskbar window yet: the flag is kept for when it exists, the missing window is skipped.
  ASSERT_TRUE(call("set_taskbar_input_focus", Json{{"focused", true}}));
  EXPECT_TRUE(app_.state().taskbar_input_focus);
  EXPECT_FALSE(shell_.focusable_.contains("taskbar"));
}

// The first trim reports 3 from CountingMemory. An immediate second trim_ram and a direct
// trim_memory() both return 0, and the fake records exactly one trim.
TEST_F(AppCommands, TrimRamTrimsOnceThenDeclinesWithZeroWithinFiveSeconds) {
  EXPECT_EQ(call("trim_ram").value(), 3);
  EXPECT_EQ(call("trim_ram").value(), 0);
  EXPECT_EQ(app_.trim_memory(), 0u);
  EXPECT_EQ(memory_.trims, 1);
}

TEST_F(AppCommands, LaunchAtStartupReportsTheEntryAndPassesFailuresOnAsText) {
  EXPECT_EQ(call("get_launch_at_startup").value(), false);
  EXPECT_EQ(call("set_launch_at_startup", Json{{"enabled", true}}).value(), true);
  EXPECT_EQ(call("get_launch_at_startup").value(), true);
  EXPECT_EQ(call("set_launch_at_startup", Json{{"enabled", false}}).value(), false);

  // The fake's failure text is passed through unchanged, and the entry stays off.
  startup_entry_.failure = "Failed to register startup entry (Permission denied)";
  auto refused = call("set_launch_at_startup", Json{{"enabled", true}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Failed to register startup entry (Permission denied)");
  EXPECT_EQ(call("get_launch_at_startup").value(), false);
}

// Each bad argument is refused with a message prefixed by the command name. Afterwards the window
// has not moved, neither focus flag is set and the startup entry is still off.
TEST_F(AppCommands, OverlayAndResourceCommandsRefuseBadArgumentsBeforeTheyRun) {
  ASSERT_TRUE(app_.on_setup());
  const WindowRect placed = shell_.rects_["main"];
  struct Case {
    const char* cmd;
    Json args;
  };
  const Case cases[] = {
      {"set_notch_position", Json::object()},
      {"set_notch_position", Json{{"align", 1}}},
      {"set_input_focus", Json{{"focused", "yes"}}},
      {"set_taskbar_input_focus", Json::object()},
      {"set_launch_at_startup", Json{{"enabled", nullptr}}},
  };
  for (const auto& c : cases) {
    auto refused = call(c.cmd, c.args);
    ASSERT_FALSE(refused) << c.cmd << " " << c.args.dump();
    EXPECT_TRUE(refused.error().starts_with(std::string(c.cmd) + ": ")) << refused.error();
  }
  EXPECT_EQ(shell_.rects_["main"].x, placed.x);
  EXPECT_FALSE(app_.state().notch_input_focus);
  EXPECT_FALSE(app_.state().taskbar_input_focus);
  EXPECT_FALSE(startup_entry_.enabled);
}

}  // namespace
}  // namespace zivo
