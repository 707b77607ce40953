/*
 * Exercises the persisted-state document from end to end: the strict text reader, the reader for
 * JSON that is already parsed, the writer, and the fallback and startup adjustments applied after
 * loading. Most tests read a literal document through read_ok, which records a failure with the
 * reader's message and then carries on so that later expectations still run. Fixtures come from
 * the test data directory, and the default document must both read from the fixture and write to
 * it byte for byte. Rejections are table-driven, each pairing a document with its exact message.
 */
#include "core/state/state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace zivo {
namespace {

// Opens in binary mode so line endings are compared exactly. If the file cannot be opened, the
// iterators yield an empty string, which then fails the comparison instead of throwing.
std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(ZIVO_TEST_DATA_DIR) + "/state/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ZivoPersistedState read_ok(std::string_view text) {
  auto state = read_state_text(text);
  EXPECT_TRUE(state.ok()) << text << "\n -> " << (state.ok() ? "" : state.error());
  // On failure a default-constructed state is returned, so the caller's remaining expectations
  // still run after the recorded failure.
  return state.ok() ? state.value() : ZivoPersistedState{};
}

// A document with every optional part filled in and every list non-empty.
ZivoPersistedState rich_state() {
  ZivoPersistedState state;
  // The text mixes accented letters, an emoji, a quote and a newline so that escaping is
  // exercised. created_at is the largest 64-bit unsigned value.
  state.todos = {{"a", "naïve café ☕ \"quoted\"\n", true, 18446744073709551615ull}};
  // This is the largest 32-bit unsigned value, the same upper bound that the water_goal_ml error
  // message names.
  state.water_goal_ml = 4294967295u;
  state.water_history = {{"2024-05-01", "Wed", 0}};
  // One file entry has a preview and one directory entry has an empty extension and no preview, so
  // both the string form and the null form of the optional field round-trip.
  state.shelf_files = {{"s1", "C:\\Users\\me\\😀.png", "😀.png", "png", 1234, false, "data:image/png;base64,AAAA"},
                       {"s2", "/home/me/dir", "dir", "", 0, true, std::nullopt}};
  state.quiet_mode = true;
  state.has_accepted_eula = true;
  // An explicit null, which must survive as distinct from the "#06B6D4" the reader gives when the
  // key is missing.
  state.theme.accent_secondary = std::nullopt;
  state.theme.custom_idle_file = "/tmp/idle.mp4";
  state.theme.bg_opacity = 255;
  state.widgets.dock_items = {{"notes", false, "My notes", WidgetIconConfig{"image", "zivo-media://x.png"}}};
  // An empty list, which must come back empty rather than being replaced by default_shortcuts() as
  // a missing list would be.
  state.widgets.shortcuts = {};
  // The explicit length of 20 keeps the embedded NUL and the " byte" after it; building from the
  // literal alone would stop at the NUL.
  state.widgets.quick_note = std::string("tab\there, nul \0 byte", 20);
  state.taskbar.gaming_mode = true;
  return state;
}

TEST(StateDefaults, DefaultDocumentIsWrittenExactlyAsTheFixture) {
  // Any change to formatting, key order or default values shows up here as a mismatch with the
  // checked-in fixture.
  EXPECT_EQ(write_state_text(default_state()), read_fixture("default_state.json"));
}

TEST(StateDefaults, EmptyObjectAndTheDefaultFixtureBothReadAsTheDefaultDocument) {
  EXPECT_EQ(read_ok("{}"), default_state());
  EXPECT_EQ(read_ok(read_fixture("default_state.json")), default_state());
}

TEST(StateReader, MissingFieldsOfARecordTakeThatRecordsDefault) {
  const auto state = read_ok(R"({"theme": {"accent_color": "#FF0000"}})");
  ZivoThemeConfig expected;
  expected.accent_color = "#FF0000";
  EXPECT_EQ(state.theme, expected);
  EXPECT_EQ(state.todos, default_todos());
}

TEST(StateReader, DocumentWithoutTaskbarGetsTheDefaultTaskbarAndKeepsTheRest) {
  const auto state = read_ok(R"({"has_accepted_eula": true, "theme": {"bg_opacity": 10}})");
  EXPECT_EQ(state.taskbar, TaskbarConfig{});
  EXPECT_TRUE(state.has_accepted_eula);
  EXPECT_EQ(state.theme.bg_opacity, 10);
}

TEST(StateReader, NullableFieldsTellNullFromMissing) {
  // The same rule holds inside list items: a shortcut whose icon is null gets nullopt rather than
  // the default icon.
  EXPECT_EQ(read_ok(R"({"theme": {}})").theme.accent_secondary, "#06B6D4");
  EXPECT_EQ(read_ok(R"({"theme": {"accent_secondary": null}})").theme.accent_secondary, std::nullopt);
  EXPECT_EQ(read_ok(R"({"widgets": {"shortcuts": [{"icon": null}]}})").widgets.shortcuts.at(0).icon, std::nullopt);
}

TEST(StateReader, ListItemsOfDefaultedRecordsFillTheirOwnDefaults) {
  // An empty object inside a list becomes a default-constructed item, and an empty nested icon
  // object becomes a default icon, rather than either being rejected.
  const auto state = read_ok(R"({"widgets": {"dock_items": [{}, {"id": "water", "icon": {}}],
                                             "calendar_events": [{"title": "x"}]}})");
  ASSERT_EQ(state.widgets.dock_items.size(), 2u);
  EXPECT_EQ(state.widgets.dock_items[0], DockWidgetItem{});
  EXPECT_EQ(state.widgets.dock_items[1].id, "water");
  EXPECT_EQ(state.widgets.dock_items[1].icon, WidgetIconConfig{});
  // Only the title is given. id, time and the remaining fields come from CalendarEvent's defaults,
  // which this expectation pins as ev-1 and 09:00.
  EXPECT_EQ(state.widgets.calendar_events, std::vector<CalendarEvent>({{"ev-1", "x", "09:00", "", false}}));
  EXPECT_EQ(state.widgets.shortcuts, default_shortcuts());
}

TEST(StateReader, OptionalFieldsOfStrictRecordsMayBeLeftOut) {
  // created_at, size_bytes and preview_data_url may be left out and take 0 and nullopt. Leaving
  // out a required field such as done or is_dir is rejected in the table below.
  const auto state = read_ok(R"({"todos": [{"id": "a", "text": "b", "done": true}],
      "shelf_files": [{"id": "s", "path": "/p", "name": "n", "ext": "", "is_dir": true}],
      "water_history": []})");
  EXPECT_EQ(state.todos, std::vector<TodoItem>({{"a", "b", true, 0}}));
  EXPECT_EQ(state.shelf_files, std::vector<ShelfFile>({{"s", "/p", "n", "", 0, true, std::nullopt}}));
  EXPECT_TRUE(state.water_history.empty());
}

TEST(StateReader, LargestValuesOfEachIntegerWidthAreAccepted) {
  // Each value sits exactly at its type's upper bound; one past each bound is rejected in the
  // table below.
  const auto state = read_ok(R"({"water_goal_ml": 4294967295, "theme": {"bg_opacity": 255, "custom_bg_blur": 0},
      "todos": [{"id": "a", "text": "b", "done": false, "created_at": 18446744073709551615}]})");
  EXPECT_EQ(state.water_goal_ml, 4294967295u);
  EXPECT_EQ(state.theme.bg_opacity, 255);
  EXPECT_EQ(state.todos.at(0).created_at, 18446744073709551615ull);
}

TEST(StateReader, WhiteSpaceAroundTheDocumentIsAllowed) {
  EXPECT_EQ(read_ok(" \r\n\t{}\n\n  \t\r\n"), default_state());
}

TEST(StateReader, UnknownKeysAreAcceptedAndNotWrittenBack) {
  // The unknown key inside theme holds an array and an object, so the reader must skip arbitrary
  // nested values, not just scalars.
  const auto state = read_ok(R"({"extra": true, "quiet_mode": true, "theme": {"future_field": [1, {"a": 2}]}})");
  EXPECT_TRUE(state.quiet_mode);
  const std::string written = write_state_text(state);
  EXPECT_EQ(written.find("extra"), std::string::npos);
  EXPECT_EQ(written.find("future_field"), std::string::npos);
}

struct InvalidCase {
  const char* text;
  const char* error;
};

// Lets gtest print the document text when a parameterised case fails, instead of the struct's raw
// bytes.
void PrintTo(const InvalidCase& c, std::ostream* out) { *out << c.text; }

class StateReaderRejects : public testing::TestWithParam<InvalidCase> {};

TEST_P(StateReaderRejects, TheWholeDocumentWithAMessageNamingTheFault) {
  // Any fault rejects the whole document, so there is no partial state to inspect, only the
  // message.
  const auto state = read_state_text(GetParam().text);
  ASSERT_FALSE(state.ok()) << GetParam().text;
  EXPECT_EQ(state.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StateReaderRejects,
    testing::Values(
        InvalidCase{R"({"todos": [{"id": "a", "text": "b"}]})", "state.todos[0]: missing field `done`"},
        InvalidCase{R"({"todos": [{"id": "a", "text": "b", "done": false}, {"text": "b", "done": true}]})",
                    "state.todos[1]: missing field `id`"},
        InvalidCase{R"({"water_history": [{"date": "d", "label": "l"}]})",
                    "state.water_history[0]: missing field `ml`"},
        InvalidCase{R"({"shelf_files": [{"id": "s", "path": "/p", "name": "n", "ext": ""}]})",
                    "state.shelf_files[0]: missing field `is_dir`"},
        InvalidCase{R"({"water_goal_ml": -1})",
                    "state.water_goal_ml: expected an integer from 0 to 4294967295, found -1"},
        InvalidCase{R"({"water_goal_ml": 1.5})",
                    "state.water_goal_ml: expected an integer from 0 to 4294967295, found 1.5"},
        InvalidCase{R"({"water_goal_ml": 1.0})",
                    "state.water_goal_ml: expected an integer from 0 to 4294967295, found 1.0"},
        InvalidCase{R"({"water_goal_ml": 1e2})",
                    "state.water_goal_ml: expected an integer from 0 to 4294967295, found 100.0"},
        InvalidCase{R"({"water_goal_ml": 4294967296})",
                    "state.water_goal_ml: expected an integer from 0 to 4294967295, found 4294967296"},
        InvalidCase{R"({"water_goal_ml": "2000"})",
                    "state.water_goal_ml: expected an integer from 0 to 4294967295, found a string"},
        InvalidCase{R"({"theme": {"bg_opacity": 256}})",
                    "state.theme.bg_opacity: expected an integer from 0 to 255, found 256"},
        InvalidCase{R"({"todos": [{"id": "a", "text": "b", "done": false, "created_at": 18446744073709551616}]})",
                    "state.todos[0].created_at: expected an integer from 0 to 18446744073709551615, found "
                    "1.8446744073709552e+19"},
        InvalidCase{R"({"todos": [{"id": "a", "text": "b", "done": false, "created_at": null}]})",
                    "state.todos[0].created_at: expected an integer from 0 to 18446744073709551615, found null"},
        InvalidCase{R"({"theme": {"accent_color": null}})", "state.theme.accent_color: expected a string, found null"},
        InvalidCase{R"({"theme": {"accent_secondary": 5}})",
                    "state.theme.accent_secondary: expected a string or null, found 5"},
        InvalidCase{R"({"quiet_mode": "yes"})", "state.quiet_mode: expected true or false, found a string"},
        InvalidCase{R"({"todos": null})", "state.todos: expected an array, found null"},
        InvalidCase{R"({"theme": []})", "state.theme: expected an object, found an array"},
        InvalidCase{R"({"widgets": {"dock_items": [{"icon": "star"}]}})",
                    "state.widgets.dock_items[0].icon: expected an object or null, found a string"},
        InvalidCase{R"({"widgets": {"shortcuts": [{"icon": {"value": false}}]}})",
                    "state.widgets.shortcuts[0].icon.value: expected a string, found false"},
        InvalidCase{"[]", "state: expected an object, found an array"},
        InvalidCase{"null", "state: expected an object, found null"},
        InvalidCase{"", "unexpected end of input at line 1 column 1"},
        InvalidCase{"{\n  \"theme\": {},\n  \"theme\": {}\n}", "duplicate key `theme` at line 3 column 3"},
        InvalidCase{R"({"theme": {"bg_mode": "a", "bg_mode": "b"}})", "duplicate key `bg_mode` at line 1 column 28"},
        InvalidCase{R"({"todos": [{"id": "a", "id": "b", "text": "", "done": true}]})",
                    "duplicate key `id` at line 1 column 24"},
        InvalidCase{"{}\n x", "trailing characters at line 2 column 2"},
        InvalidCase{"{}{}", "trailing characters at line 1 column 3"},
        InvalidCase{"{\"widgets\": {\"quick_note\": \"caf\xC3\"}}", "invalid UTF-8 at line 1 column 32"},
        InvalidCase{"{\"widgets\": {\"quick_note\": \"\xED\xA0\x80\"}}", "invalid UTF-8 at line 1 column 29"}));

TEST(StateReader, AlreadyParsedDocumentsFollowTheSameRules) {
  // nlohmann's own parser keeps 1.0 a float, so the integer rule still holds for bridge values.
  auto state = read_state_json(Json::parse(R"({"water_goal_ml": 1.0})"));
  ASSERT_FALSE(state.ok());
  EXPECT_EQ(state.error(), "state.water_goal_ml: expected an integer from 0 to 4294967295, found 1.0");

  // A signed integer, as a caller building Json by hand would produce, is accepted for an unsigned
  // field when its value is in range.
  Json signed_value = Json::object();
  signed_value["focus_minutes"] = static_cast<std::int64_t>(30);
  EXPECT_EQ(read_state_json(signed_value).value().focus_minutes, 30u);

  // Json built directly never passes the text parser's UTF-8 check, so read_state_json checks
  // strings itself. Its message then names the field path and has no line or column.
  Json broken = Json::object();
  broken["widgets"] = Json{{"quick_note", std::string("caf\xC3")}};
  state = read_state_json(broken);
  ASSERT_FALSE(state.ok());
  EXPECT_EQ(state.error(), "state.widgets.quick_note: text is not valid UTF-8");
}

TEST(StateWriter, RichDocumentRoundTripsThroughTextAndJson) {
  const ZivoPersistedState state = rich_state();
  // Both the text path and the Json path must reproduce the state exactly, including the NUL in
  // quick_note and the null accent_secondary.
  EXPECT_EQ(read_ok(write_state_text(state)), state);
  EXPECT_EQ(read_state_json(state_to_json(state)).value(), state);
}

TEST(StateWriter, SmallRecordsAreWrittenOneKeyPerLineInSchemaOrder) {
  ZivoPersistedState state;
  state.todos = {{"x", "é", false, 7}};
  state.shelf_files = {{"s", "/p", "n", "e", 1, false, std::nullopt}};
  const std::string text = write_state_text(state);
  EXPECT_NE(text.find(R"("todos": [
    {
      "id": "x",
      "text": "é",
      "done": false,
      "created_at": 7
    }
  ],
  "water_goal_ml": 2000,)"),
            std::string::npos);
  EXPECT_NE(text.find(R"("shelf_files": [
    {
      "id": "s",
      "path": "/p",
      "name": "n",
      "ext": "e",
      "size_bytes": 1,
      "is_dir": false,
      "preview_data_url": null
    }
  ],)"),
            std::string::npos);
  // An emptied list must be written as [] on one line, not as an opened and closed block.
  state.widgets.dock_items.clear();
  EXPECT_NE(write_state_text(state).find("\"dock_items\": [],\n"), std::string::npos);
}

TEST(StateWriter, TextThatIsNotUtf8IsWrittenWithReplacementCharactersInsteadOfFailing) {
  ZivoPersistedState state;
  // The path bytes are not valid UTF-8. The writer substitutes replacement characters so the
  // document stays readable, which means the path read back differs from the one written.
  state.shelf_files = {{"s", "/home/me/caf\xE9.txt", "caf\xE9.txt", "txt", 1, false, std::nullopt}};
  std::string text;
  ASSERT_NO_THROW(text = write_state_text(state));
  const auto back = read_ok(text);
  EXPECT_EQ(back.shelf_files.at(0).path, "/home/me/caf\xEF\xBF\xBD.txt");
}

struct FeedCase {
  const char* feed_url;
  std::string loaded;
};

TEST(StateLoadFallbacks, BlankFeedAddressFallsBackToTheBuiltInOne) {
  const std::string builtin(kDefaultFeedUrl);
  // Only an address that is wholly white space is replaced, counting Unicode spaces. A real
  // address with spaces around it is kept untrimmed.
  const FeedCase cases[] = {
      {"", builtin},
      {"   ", builtin},
      {" \t\r\n", builtin},
      {"\xC2\xA0\xE3\x80\x80\xE2\x80\x83", builtin},  // no-break, ideographic and em spaces
      {"https://example.test/latest.json", "https://example.test/latest.json"},
      {"  https://example.test/latest.json ", "  https://example.test/latest.json "},
      {"\xE2\x80\x8B", "\xE2\x80\x8B"},  // zero-width space is not white space
  };
  // Each case starts from a fresh state with auto_check turned off, to show that the fallback
  // touches only feed_url.
  for (const auto& c : cases) {
    ZivoPersistedState state;
    state.updater.feed_url = c.feed_url;
    state.updater.auto_check = false;
    apply_load_fallbacks(state);
    EXPECT_EQ(state.updater.feed_url, c.loaded) << '"' << c.feed_url << '"';
    EXPECT_FALSE(state.updater.auto_check);
  }
}

TEST(StateLoadFallbacks, ReaderAloneKeepsABlankFeedAddress) {
  // The fallback is a separate step taken after reading, so read_state_text on its own returns the
  // blank value unchanged.
  EXPECT_EQ(read_ok(R"({"updater": {"feed_url": "  "}})").updater.feed_url, "  ");
}

TEST(StateStartup, TaskbarStartsEnabledOnlyAfterTheLicenceAndWhenAskedAndNeverInGamingMode) {
  struct Case {
    bool eula, start_with_zivo_taskbar, enabled_before, enabled_after;
  };
  // The columns are: licence accepted, start-with-taskbar setting, enabled before, and expected
  // after. Enabled ends true only when both the licence and the setting are true, whatever it was
  // before.
  const Case cases[] = {{true, true, false, true},
                        {true, false, true, false},
                        {false, true, true, false},
                        {false, false, false, false}};
  for (const auto& c : cases) {
    ZivoPersistedState state;
    state.has_accepted_eula = c.eula;
    state.taskbar.start_with_zivo_taskbar = c.start_with_zivo_taskbar;
    state.taskbar.enabled = c.enabled_before;
    // Gaming mode is set in every case, so each case also checks that startup clears it and leaves
    // the start setting itself untouched.
    state.taskbar.gaming_mode = true;
    adjust_taskbar_for_startup(state);
    EXPECT_EQ(state.taskbar.enabled, c.enabled_after) << c.eula << c.start_with_zivo_taskbar;
    EXPECT_FALSE(state.taskbar.gaming_mode);
    EXPECT_EQ(state.taskbar.start_with_zivo_taskbar, c.start_with_zivo_taskbar);
  }
}

}  // namespace
}  // namespace zivo
