/*
 * Tests for the rules behind the running-window taskbar: which windows are listed and how their
 * records are cleaned, and the strict JSON form of a window record. Further tests cover the stable
 * order and size limit of the list, when a changed list is pushed and which icons travel with it,
 * where the bar is placed on screen, and how dropped paths become shortcuts. Windows are described
 * by plain fact structs built by two helpers, so each case changes a few facts from a listable
 * baseline and checks one result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/taskbar/drop_shortcuts.h"
#include "core/taskbar/running_window.h"
#include "core/taskbar/taskbar_window.h"
#include "core/taskbar/window_list.h"

namespace zivo {
namespace {

// Stands for the taskbar's own process; windows with this pid are not listed.
constexpr std::uint32_t kOwnPid = 4242;

// A window that passes every filter: visible, titled, sized, with a process and a path. Each
// filter case changes only the fields it names.
WindowFacts app_window(std::int64_t handle, std::string title = "Editor") {
  WindowFacts f;
  f.handle = handle;
  f.pid = 100;
  f.title = std::move(title);
  f.exe_path = "C:\\Apps\\Editor.exe";
  f.class_name = "EditorFrame";
  f.width = 800;
  f.height = 600;
  return f;
}

// Builds a list record with pid 1 and exe name a.exe. The tests vary only handle, title, focus,
// minimized state and path.
RunningWindowInfo record(std::int64_t hwnd, std::string title = "t", bool foreground = false,
                         bool minimized = false, std::string path = "") {
  return RunningWindowInfo{hwnd, 1, std::move(title), "a.exe", std::move(path), std::nullopt, foreground, minimized};
}

TEST(WindowFilter, ListsOnlyApplicationWindows) {
  struct Case {
    std::string name;
    std::function<void(WindowFacts&)> change;
    bool listed;
  };
  // Tool windows and owned windows are hidden unless they also ask for the taskbar. A 1-pixel
  // height drops a window, but a minimized one with zero width is kept. Facts that could not be
  // read (class, frame, path) do not exclude a window.
  const std::vector<Case> cases = {
      {"plain", [](WindowFacts&) {}, true},
      {"hidden", [](WindowFacts& f) { f.visible = false; }, false},
      {"on another desktop", [](WindowFacts& f) { f.cloaked = true; }, false},
      {"tool window", [](WindowFacts& f) { f.tool_window = true; }, false},
      {"tool window asking for the taskbar", [](WindowFacts& f) { f.tool_window = f.app_window = true; }, true},
      {"no-activate", [](WindowFacts& f) { f.no_activate = true; }, false},
      {"owned dialog", [](WindowFacts& f) { f.has_owner = true; }, false},
      {"owned with app window", [](WindowFacts& f) { f.has_owner = f.app_window = true; }, true},
      {"desktop class", [](WindowFacts& f) { f.class_name = "Progman"; }, false},
      {"class compared exactly", [](WindowFacts& f) { f.class_name = "progman"; }, true},
      {"unreadable class", [](WindowFacts& f) { f.class_name.reset(); }, true},
      {"one pixel high", [](WindowFacts& f) { f.height = 1; }, false},
      {"minimized frame off screen", [](WindowFacts& f) { f.minimized = true, f.width = 0; }, true},
      {"unreadable frame", [](WindowFacts& f) { f.width.reset(), f.height.reset(); }, true},
      {"no process", [](WindowFacts& f) { f.pid = 0; }, false},
      {"our own window", [](WindowFacts& f) { f.pid = kOwnPid; }, false},
      {"blank title", [](WindowFacts& f) { f.title = " \t\u00A0"; }, false},
      {"shell title", [](WindowFacts& f) { f.title = "  Program Manager "; }, false},
      {"shell executable any case", [](WindowFacts& f) { f.exe_path = "C:\\Windows\\SearchHost.EXE"; }, false},
      {"process not opened", [](WindowFacts& f) { f.exe_path.clear(); }, true},
  };
  for (const auto& c : cases) {
    WindowFacts facts = app_window(7);
    c.change(facts);
    // The last two arguments are the own pid and the foreground handle; 0 matches no window here.
    EXPECT_EQ(listed_window(facts, kOwnPid, 0).has_value(), c.listed) << c.name;
  }
}

TEST(WindowFilter, RecordTakesCleanedTitleNameAndStates) {
  // The title has spaces around it, an invalid byte 0xFF and a trailing newline. The record trims
  // the ends and replaces the byte. Handle 9 equals the foreground argument, which sets
  // is_foreground.
  WindowFacts facts = app_window(9, "  Report \xFF draft\n");
  facts.minimized = true;
  const auto w = listed_window(facts, kOwnPid, 9).value();
  EXPECT_EQ(w.title, "Report \xEF\xBF\xBD draft");  // the bad byte becomes U+FFFD
  EXPECT_EQ(w.exe_name, "Editor.exe");
  EXPECT_TRUE(w.is_foreground);
  EXPECT_TRUE(w.is_minimized);
  EXPECT_FALSE(w.icon_data_url.has_value());

  // A 64 KiB title is kept whole, so no length cap applies at this size.
  const std::string long_title(64 * 1024, 'x');
  EXPECT_EQ(listed_window(app_window(1, long_title), kOwnPid, 0)->title.size(), long_title.size());
}

TEST(WindowFilter, ExeNameIsTheLastPathPartOrTheFallback) {
  // A trailing separator leaves an empty last part and an empty path has none, so both fall back
  // to app.exe. A path without separators is its own name, and both slash kinds split.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\Program Files\\Code\\Code.exe", "Code.exe"},
      {"/usr/bin/gedit", "gedit"},
      {"", "app.exe"},
      {"C:\\odd\\", "app.exe"},
      {"plain.exe", "plain.exe"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(exe_name_of(path), name) << path;
}

TEST(RunningWindowJson, KeysInRecordOrderAndStrictReading) {
  // The negative hwnd must survive the round trip, so hwnd is read as a signed integer. The pid,
  // by contrast, must fit an unsigned 32-bit value.
  RunningWindowInfo w{-5, 12, "T", "a.exe", "/a", "data:image/png;base64,AA==", true, false};
  const Json json = to_json(w);
  std::vector<std::string> keys;
  // The expected order is not alphabetical, so Json must keep keys in insertion order and to_json
  // must add them in field order.
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"hwnd", "pid", "title", "exe_name", "exe_path", "icon_data_url",
                                            "is_foreground", "is_minimized"}));
  EXPECT_EQ(running_window_from_json(json).value(), w);
  w.icon_data_url.reset();
  EXPECT_TRUE(to_json(w)["icon_data_url"].is_null());

  // Each change breaks one rule, and the error text names it: a missing or out-of-range key, a
  // wrong type, or a key the record does not have.
  const std::vector<std::pair<std::string, std::function<void(Json&)>>> bad = {
      {"missing pid", [](Json& j) { j.erase("pid"); }},
      {"pid must be an unsigned 32-bit integer", [](Json& j) { j["pid"] = -1; }},
      {"pid must be an unsigned 32-bit integer", [](Json& j) { j["pid"] = 1ull << 40; }},
      {"hwnd must be an integer", [](Json& j) { j["hwnd"] = 1.5; }},
      {"icon_data_url must be a text or null", [](Json& j) { j["icon_data_url"] = 3; }},
      {"unknown key extra", [](Json& j) { j["extra"] = 1; }},
  };
  for (const auto& [error, change] : bad) {
    Json j = json;
    change(j);
    const auto read = running_window_from_json(j);
    ASSERT_FALSE(read) << error;
    EXPECT_EQ(read.error(), error);
  }
  // One bad element fails the whole list. The message carries the zero-based index of that
  // element, here 1 for the second.
  EXPECT_EQ(running_windows_from_json(Json::array({json, 5})).error(), "window 1: a window must be an object");
}

// Reduces a list to its handles so order checks compare plain numbers.
std::vector<std::int64_t> handles(const std::vector<RunningWindowInfo>& windows) {
  std::vector<std::int64_t> out;
  for (const auto& w : windows) out.push_back(w.hwnd);
  return out;
}

TEST(WindowOrder, WindowsKeepTheirFirstSeenPlace) {
  WindowOrder order;
  std::vector<RunningWindowInfo> list = {record(3), record(1), record(2)};
  // Every handle is new, so the list keeps its given order 3, 1, 2, and that order is remembered.
  order.arrange(list);
  EXPECT_EQ(handles(list), (std::vector<std::int64_t>{3, 1, 2}));

  // Stacking changed, 1 closed, 9 opened in front: the rest keep their places, 9 goes last.
  list = {record(9, "t", true), record(2), record(3)};
  order.arrange(list);
  EXPECT_EQ(handles(list), (std::vector<std::int64_t>{3, 2, 9}));

  // A handle that comes back after it was gone is new again.
  list = {record(1), record(9), record(3), record(2)};
  // Handle 1 was forgotten when it vanished, so it goes after 9, which is now known.
  order.arrange(list);
  EXPECT_EQ(handles(list), (std::vector<std::int64_t>{3, 2, 9, 1}));
}

TEST(WindowOrder, KeepsTheTwentyEightSeenFirst) {
  WindowOrder order;
  std::vector<RunningWindowInfo> list;
  // Thirty new handles arrive with room for 28, so the two seen last (128 and 129) are dropped and
  // the list ends at 127.
  for (int i = 0; i < 30; ++i) list.push_back(record(100 + i));
  order.arrange(list);
  ASSERT_EQ(list.size(), 28u);
  EXPECT_EQ(list.back().hwnd, 127);
}

TEST(WindowListPush, SendsStateChangesAtOnceAndTitleChangesAtMostEveryFourSeconds) {
  WindowListPush push;
  // Each call takes the list and a time in milliseconds and returns the list to send, or nothing
  // when no push is due. The first list is sent.
  EXPECT_TRUE(push.next({record(1, "a")}, 0));
  EXPECT_FALSE(push.next({record(1, "a")}, 1200));              // nothing changed
  EXPECT_TRUE(push.next({record(1, "a", true)}, 2400));         // focus
  EXPECT_FALSE(push.next({record(1, "b", true)}, 3600));        // title only, 1.2 s after the last send
  // Title changes count from the last send at 2400, so one has to wait until 2400 + 4000 = 6400.
  EXPECT_FALSE(push.next({record(1, "c", true)}, 6000));        // still 3.6 s
  // This list equals the one at 6000 yet is sent, so changes are judged against the last sent
  // list, not the last seen one.
  EXPECT_TRUE(push.next({record(1, "c", true)}, 6400));         // 4 s: the new title goes
  EXPECT_TRUE(push.next({record(1, "d", true, true)}, 7600));   // title with a state change: at once
  EXPECT_TRUE(push.next({record(1, "d", true, true), record(2)}, 8800));  // a window opened
  EXPECT_TRUE(push.next({record(2)}, 10000));                   // and one closed
}

TEST(WindowListPush, EachExecutableIconTravelsOnceUntilReset) {
  // Builds a record with both an icon and a path. A sent record loses its icon when the same
  // executable's icon already went out.
  auto with_icon = [](std::int64_t hwnd, std::string path) {
    RunningWindowInfo w = record(hwnd, "t", false, false, std::move(path));
    w.icon_data_url = "icon";
    return w;
  };
  WindowListPush push;
  // Paths are compared after trimming and lowercasing, so handle 2's path counts as the same
  // executable as handle 1's.
  auto first = push.next({with_icon(1, "C:\\A.exe"), with_icon(2, "c:\\a.exe "), with_icon(3, "")}, 0).value();
  EXPECT_EQ(first[0].icon_data_url, "icon");
  EXPECT_FALSE(first[1].icon_data_url.has_value());  // same executable, other case
  EXPECT_EQ(first[2].icon_data_url, "icon");         // no path: nothing to key on, always sent
  auto second = push.next({with_icon(1, "C:\\A.exe")}, 1200).value();
  EXPECT_FALSE(second[0].icon_data_url.has_value());
  // reset forgets which icons were sent, so the next list carries the icon again.
  push.reset();
  EXPECT_EQ(push.next({with_icon(1, "C:\\A.exe")}, 2400).value()[0].icon_data_url, "icon");
}

TEST(TaskbarPlacement, BottomEdgePerPositionScaleAndCanvas) {
  struct Case {
    std::string position;
    int sw, sh;
    double scale;
    int canvas;
    TaskbarPlacement expected;
  };
  // The expected fields are x, y, width, height and a fifth value that grows with the scale. At
  // scale 1 the bar is 1280 x 72 and y = 1080 - 72 = 1008. x is (1920 - 1280) / 2 = 320 when
  // centered, 16 on the left, and 1920 - 1280 - 16 = 624 on the right.
  const std::vector<Case> cases = {
      {"center", 1920, 1080, 1.0, 72, {320, 1008, 1280, 72, 1000}},
      {"left", 1920, 1080, 1.0, 72, {16, 1008, 1280, 72, 1000}},
      {"right", 1920, 1080, 1.0, 72, {624, 1008, 1280, 72, 1000}},
      {"Right", 1920, 1080, 1.0, 72, {320, 1008, 1280, 72, 1000}},  // exact match only
      {"center", 1024, 768, 1.0, 72, {0, 696, 1280, 72, 1000}},     // wider than the screen
      {"center", 2880, 1620, 1.5, 400, {480, 1020, 1920, 600, 1500}},
      {"center", 1920, 1080, 1.0, 10, {320, 1008, 1280, 72, 1000}},  // never below the bar
      {"center", 1920, 50, 1.0, 72, {320, 0, 1280, 72, 1000}},
  };
  // In the scaled case the width is 1280 x 1.5 = 1920 and the height 400 x 1.5 = 600, so x = (2880
  // - 1920) / 2 = 480 and y = 1620 - 600 = 1020. A bar wider or taller than the screen is held at
  // x 0 or y 0 instead of going negative.
  for (const auto& c : cases) {
    EXPECT_EQ(place_taskbar(c.position, c.sw, c.sh, c.scale, c.canvas), c.expected) << c.position << " " << c.sw;
  }
  // The work area covers the whole screen but is never less than 200 high, as the 800 x 150 case
  // shows.
  EXPECT_EQ(full_work_area(1920, 1080), (ScreenArea{0, 0, 1920, 1080}));
  EXPECT_EQ(full_work_area(800, 150), (ScreenArea{0, 0, 800, 200}));
}

TEST(DropShortcuts, NamesComeFromTheStemThenTheFileName) {
  // The name is the last path part without its final extension. A trailing separator is ignored, a
  // name starting with a dot keeps it, and a root or a .. part gives the fallback Shortcut.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/ana/Music", "Music"},
      {"/home/ana/report.final.pdf", "report.final"},
      {"C:\\Tools\\App.EXE", "App"},
      {"/home/ana/Projects/", "Projects"},  // trailing separator
      {"/home/ana/.bashrc", ".bashrc"},     // a hidden name, not an extension
      {"/", "Shortcut"},
      {"C:\\", "Shortcut"},
      {"/home/..", "Shortcut"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(drop_shortcut_name(path), name) << path;
}

TEST(DropShortcuts, AddsNewTargetsOnceWithFolderOrAppKind) {
  std::vector<AppShortcut> shortcuts = {AppShortcut{"sc-1", "Music", "/home/ana/Music", "folder", std::nullopt}};
  const std::vector<DroppedPath> dropped = {
      {" /HOME/ana/music ", true},          // already pinned, other case and spaces
      {"/home/ana/Docs", true},
      {"/usr/bin/gimp", false},
      {"/home/ana/docs", true},             // an earlier drop of this batch
      {"   ", false},
  };
  // Two are added. The first drop matches the pinned folder after trimming and lowercasing, the
  // fourth repeats the second drop of this batch, and the blank one is skipped. The timestamp
  // argument goes into each new id together with a count of the shortcuts added, starting at 1.
  EXPECT_EQ(add_drop_shortcuts(shortcuts, dropped, 1700000000123), 2u);
  ASSERT_EQ(shortcuts.size(), 3u);
  // Folders get kind folder with the folder icon, and other paths kind app with the rocket icon.
  // The stored path keeps the spelling that was dropped.
  EXPECT_EQ(shortcuts[1], (AppShortcut{"sc-drop-1700000000123-1", "Docs", "/home/ana/Docs", "folder",
                                       WidgetIconConfig{"lucide", "folder"}}));
  EXPECT_EQ(shortcuts[2], (AppShortcut{"sc-drop-1700000000123-2", "gimp", "/usr/bin/gimp", "app",
                                       WidgetIconConfig{"lucide", "rocket"}}));
  // A batch that only repeats a pinned path in another case adds nothing and returns 0.
  EXPECT_EQ(add_drop_shortcuts(shortcuts, {{"/usr/bin/GIMP", false}}, 5), 0u);
}

}  // namespace
}  // namespace zivo
