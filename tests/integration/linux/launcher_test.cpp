// The Linux shell-open against a real opener program: a small script that records what it got.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "ports/launcher.h"
#include "../../support/file_text.h"

namespace zivo {
namespace {

namespace fs = std::filesystem;

// Records its argument count, its first argument and where its standard streams point. Only shell
// built-ins and absolute paths, so that it also runs with PATH pointing at its own folder.
constexpr const char* kRecorderScript = R"sh(#!/bin/sh
out="$ZIVO_TEST_RECORD"
streams="$(/usr/bin/readlink /proc/$$/fd/0) $(/usr/bin/readlink /proc/$$/fd/1) $(/usr/bin/readlink /proc/$$/fd/2)"
printf '%s\n%s\n%s' "$#" "$streams" "$1" > "$out.tmp"
/bin/mv "$out.tmp" "$out"
)sh";

// Returns nullopt for an unset variable, so restore_env can tell "unset" from "set to empty" and
// unset it again.
std::optional<std::string> saved_env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void restore_env(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

using test::read_file;

// Children of this process that have exited but were not reaped.
int zombie_children() {
  // Scans every /proc entry; entries with no ')' in what is read are skipped. The command name in
  // stat is in parentheses and may hold spaces or ')', so the last ')' is found and the fields
  // read from two characters after it: "123 (sh) Z 456 ..." yields state "Z" and parent "456".
  int count = 0;
  const std::string parent = std::to_string(getpid());
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string stat = read_file(entry.path() / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string state, ppid;
    fields >> state >> ppid;
    if (state == "Z" && ppid == parent) ++count;
  }
  return count;
}

class SystemLauncher : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so pattern becomes the created folder's path.
    char pattern[] = "/tmp/zivo-launcher-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    script_ = dir_ / "opener";
    record_ = dir_ / "record";
    std::ofstream(script_) << kRecorderScript;
    // owner_all gives the owner execute permission, which the opener needs to run as a program.
    fs::permissions(script_, fs::perms::owner_all);
    // ZIVO_OPENER makes the launcher run the recorder; ZIVO_TEST_RECORD tells the recorder where
    // to write.
    setenv("ZIVO_OPENER", script_.c_str(), 1);
    setenv("ZIVO_TEST_RECORD", record_.c_str(), 1);
  }

  // Puts back the values captured before SetUp changed them; PATH is changed only by the xdg-open
  // test, but is restored every time.
  void TearDown() override {
    restore_env("ZIVO_OPENER", saved_opener_);
    restore_env("ZIVO_TEST_RECORD", saved_record_);
    restore_env("PATH", saved_path_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // The opener runs detached; wait for its record rather than for the process.
  std::optional<std::string> wait_for_record() {
    // At most 1000 polls of 10 ms, about 10 s in all. The script writes to a temporary file and
    // moves it into place, so once the record exists it is complete.
    for (int i = 0; i < 1000; ++i) {
      if (fs::exists(record_)) return read_file(record_);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

  // Member initialisers run when the fixture is constructed, before SetUp, so these hold the
  // environment as it was before the test.
  std::optional<std::string> saved_opener_ = saved_env("ZIVO_OPENER");
  std::optional<std::string> saved_record_ = saved_env("ZIVO_TEST_RECORD");
  std::optional<std::string> saved_path_ = saved_env("PATH");
  fs::path dir_, script_, record_;
  // Made before SetUp sets ZIVO_OPENER; the tests also change ZIVO_OPENER and PATH after this and
  // expect the change to take effect on the next shell_open.
  std::unique_ptr<Launcher> launcher_ = make_system_launcher();
};

TEST_F(SystemLauncher, HandsTheTargetOverAsOneUntouchedArgument) {
  // Holds spaces, quotes and shell metacharacters; if any shell interpreted it, the touch commands
  // would create the three marker files.
  const std::string target =
      "https://example.com/a b?q='x\"y';touch " + (dir_ / "semicolon").string() + " $(touch " +
      (dir_ / "dollar").string() + ") `touch " + (dir_ / "backtick").string() + "` & | < > * ~ \\n";
  const Status status = launcher_->shell_open(target);
  ASSERT_TRUE(status.ok()) << status.error();

  const auto record = wait_for_record();
  ASSERT_TRUE(record.has_value()) << "the opener never ran";
  // The expected record: exactly one argument, all three standard streams on /dev/null, then the
  // target byte for byte.
  EXPECT_EQ(*record, "1\n/dev/null /dev/null /dev/null\n" + target);
  EXPECT_FALSE(fs::exists(dir_ / "semicolon"));
  EXPECT_FALSE(fs::exists(dir_ / "dollar"));
  EXPECT_FALSE(fs::exists(dir_ / "backtick"));
}

TEST_F(SystemLauncher, ReapsTheOpenerOnceItExits) {
  ASSERT_TRUE(launcher_->shell_open("/some/file.txt").ok());
  ASSERT_TRUE(wait_for_record().has_value());
  int zombies = -1;
  // Polls for up to 500 × 10 ms until no exited, unreaped child of this process is left.
  for (int i = 0; i < 500 && zombies != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    zombies = zombie_children();
  }
  EXPECT_EQ(zombies, 0);
}

TEST_F(SystemLauncher, RefusesAControlCharacterWithoutStartingTheOpener) {
  // \001 is a control character, which the launcher must refuse before starting anything.
  const Status status = launcher_->shell_open("https://example.com/\001x");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "Invalid launch target");
  // An empty target is refused as well.
  EXPECT_FALSE(launcher_->shell_open("").ok());
  // Give a wrongly started opener the time to leave its record.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(record_));
}

TEST_F(SystemLauncher, ReportsAMissingOpenerProgram) {
  setenv("ZIVO_OPENER", (dir_ / "no-such-opener").c_str(), 1);
  const Status status = launcher_->shell_open("https://example.com/");
  ASSERT_FALSE(status.ok());
  // The message carries the target and the system error text for a missing file.
  EXPECT_EQ(status.error(), "Failed to launch 'https://example.com/' (No such file or directory)");
}

TEST_F(SystemLauncher, FindsXdgOpenOnThePathByDefault) {
  // With ZIVO_OPENER unset and PATH holding only this folder, an opener must be found by its name
  // xdg-open on the PATH. The script runs anyway because it calls only built-ins and absolute
  // paths.
  fs::rename(script_, dir_ / "xdg-open");
  unsetenv("ZIVO_OPENER");
  setenv("PATH", dir_.c_str(), 1);
  const Status status = launcher_->shell_open("https://example.com/");
  ASSERT_TRUE(status.ok()) << status.error();
  const auto record = wait_for_record();
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(*record, "1\n/dev/null /dev/null /dev/null\nhttps://example.com/");
}

}  // namespace
}  // namespace zivo
