/*
 * Tests the command table. all_commands lists every command spec, and find_command looks one up by
 * name. check_command_args validates a page's argument object against a spec, renames camelCase
 * page keys to snake_case parameters and fills in nullable ones. Error texts are compared exactly
 * and start with the command name.
 */
#include "core/commands/command_table.h"

#include <gtest/gtest.h>

#include <set>

namespace zivo {
namespace {

// Comparing the set's size with the table's size shows that no name repeats.
TEST(CommandTable, HoldsSixtySixUniquelyNamedCommands) {
  std::set<std::string_view> names;
  for (const auto& command : all_commands()) names.insert(command.name);
  EXPECT_EQ(all_commands().size(), 66u);
  EXPECT_EQ(names.size(), 66u);
}

// Each case names a page key and the parameter it must be renamed to.
TEST(CommandTable, MapsPageKeysToSnakeCaseParameters) {
  struct Case {
    std::string_view command, key, param;
  };
  const Case cases[] = {
      {"update_hit_box", "hitBox", "hit_box"},       {"control_media", "seekSecs", "seek_secs"},
      {"set_preferred_media_source", "sourceApp", "source_app"},
      {"get_synced_lyrics", "durationSecs", "duration_secs"},
      {"set_audio_output_device", "deviceId", "device_id"}, {"pick_widget_icon", "slotId", "slot_id"},
      {"check_for_updates", "feedUrl", "feed_url"},   {"install_update", "downloadUrl", "download_url"},
  };
  for (const auto& c : cases) {
    const CommandSpec* command = find_command(c.command);
    ASSERT_NE(command, nullptr) << c.command;
    bool found = false;
    for (const auto& arg : command->args) {
      if (arg.key == c.key) {
        EXPECT_EQ(arg.param, c.param);
        found = true;
      }
    }
    EXPECT_TRUE(found) << c.command << " " << c.key;
  }
}

// Known keys are renamed and keep their values, while unknown keys such as extra are dropped. The
// refusals cover a missing required key, wrong types and a fractional integer. They also cover a
// null for a non-nullable argument, a non-string list element, a non-object where an object is
// required, a non-object argument set, and a string for a nullable number.
TEST(CommandArgs, AreCheckedByTypeAndRenamed) {
  const CommandSpec& lyrics = *find_command("get_synced_lyrics");
  auto ok = check_command_args(lyrics, Json{{"title", "Song"}, {"artist", "Band"}, {"durationSecs", 201.5},
                                            {"extra", true}});
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok.value(), (Json{{"title", "Song"}, {"artist", "Band"}, {"duration_secs", 201.5}}));

  struct Case {
    std::string_view command;
    Json args;
    std::string error;
  };
  const Case refused[] = {
      {"get_synced_lyrics", Json{{"title", "Song"}, {"durationSecs", 1}},
       "get_synced_lyrics: missing required argument `artist`"},
      {"set_volume", Json{{"level", "loud"}}, "set_volume: argument `level` must be a number"},
      {"kill_process_by_pid", Json{{"pid", 12.5}}, "kill_process_by_pid: argument `pid` must be an integer"},
      {"set_pinned_open", Json{{"pinned", nullptr}}, "set_pinned_open: missing required argument `pinned`"},
      {"get_shortcut_icons", Json{{"targets", Json::array({"a", 1})}},
       "get_shortcut_icons: argument `targets` must be a list of strings"},
      {"update_hit_box", Json{{"hitBox", Json::array()}}, "update_hit_box: argument `hitBox` must be an object"},
      {"open_external_url", Json::array(), "open_external_url: arguments must be a JSON object"},
      {"control_media", Json{{"action", "seek"}, {"seekSecs", "10"}},
       "control_media: argument `seekSecs` must be a number or null"},
  };
  for (const auto& c : refused) {
    auto result = check_command_args(*find_command(c.command), c.args);
    ASSERT_FALSE(result) << c.command;
    EXPECT_EQ(result.error(), c.error);
  }
}

// A null argument set is read as empty. Nullable arguments that are left out come back as explicit
// nulls, so the result always holds both x and y.
TEST(CommandArgs, NullableArgumentsMayBeNullOrLeftOut) {
  const CommandSpec& detach = *find_command("detach_floating_lyrics");
  auto missing = check_command_args(detach, Json());
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing.value(), (Json{{"x", nullptr}, {"y", nullptr}}));
  auto given = check_command_args(detach, Json{{"x", 10}, {"y", nullptr}});
  ASSERT_TRUE(given);
  EXPECT_EQ(given.value()["x"], 10);

  // A feed without a digest gives the page a null `sha256`; the install still runs.
  auto unsigned_update =
      check_command_args(*find_command("install_update"), Json{{"downloadUrl", "https://x/a.exe"}, {"sha256", nullptr}});
  ASSERT_TRUE(unsigned_update) << unsigned_update.error();
  EXPECT_EQ(unsigned_update.value(), (Json{{"download_url", "https://x/a.exe"}, {"sha256", nullptr}}));
}

// An unknown name gives a null spec and its own error text.
TEST(CommandTable, UnknownNamesAreNamedInTheText) {
  EXPECT_EQ(find_command("get_everything"), nullptr);
  EXPECT_EQ(unknown_command_text("get_everything"), "unknown command `get_everything`");
}

}  // namespace
}  // namespace zivo
