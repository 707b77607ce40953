// Start-up against the real environment and files.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include "app/diag_log.h"
#include "core/shell/program_data.h"
#include "core/shell/shell_config.h"
#include "ports/environment.h"
#include "ports/files.h"
#include "../support/file_text.h"

namespace zivo {
namespace {

using test::read_file;

// Each test points LOCALAPPDATA at a fresh temp root, so start_up uses root_/Zivo as its data
// folder; the variable is process-wide and stays set after the test. The destructor deletes the
// tree.
class StartUp : public ::testing::Test {
 protected:
  StartUp() {
    std::random_device random;
    root_ = std::filesystem::temp_directory_path() / ("zivo-startup-" + std::to_string(random()));
    std::filesystem::create_directories(root_);
    EXPECT_TRUE(set_environment("LOCALAPPDATA", root_.string()));
  }
  ~StartUp() override { std::filesystem::remove_all(root_); }

  std::filesystem::path folder() const { return root_ / "Zivo"; }
  std::filesystem::path root_;
};

TEST_F(StartUp, SetsTheBrowserArgumentsOnlyWhenMissing) {
  // A value the caller already set survives start_up unchanged.
  EXPECT_TRUE(set_environment(kBrowserArgumentsVariable, "--caller-choice"));
  ASSERT_TRUE(start_up());
  EXPECT_EQ(get_environment(kBrowserArgumentsVariable), "--caller-choice");
}

TEST_F(StartUp, TruncatesTheLogAndWritesTheBootLine) {
  std::filesystem::create_directories(folder());
  // The earlier line must be gone after start-up truncates the log.
  std::ofstream(folder() / "diag.log") << "[1] from an earlier run\n";
  auto startup = start_up();
  ASSERT_TRUE(startup);
  EXPECT_EQ(startup.value().data_folder, folder());
  const std::string log = read_file(folder() / "diag.log");
  EXPECT_EQ(log.find("earlier run"), std::string::npos);
  // The boot line records the default settings because no state file exists.
  EXPECT_NE(log.find("] boot eye=visor bg=blend pos=center tb_auto=false\n"), std::string::npos) << log;
  // Start-up with no state file does not create one.
  EXPECT_FALSE(std::filesystem::exists(folder() / "state.json"));
}

TEST_F(StartUp, TheTaskbarStartsOnlyWhenAcceptedAndOnBootAndNeverInGamingMode) {
  struct Case {
    bool accepted, on_boot, enabled_before, expected;
  };
  // Taskbar on at boot needs both acceptance and on_boot, whatever enabled was before: accepted
  // and on_boot gives on even from off, and dropping either condition gives off even from on.
  // Gaming mode, saved as on, is cleared in every case, and each case overwrites state.json.
  const Case cases[] = {{true, true, false, true}, {false, true, true, false}, {true, false, true, false}};
  for (const auto& c : cases) {
    ZivoPersistedState saved = default_state();
    saved.has_accepted_eula = c.accepted;
    saved.taskbar.start_with_zivo_taskbar = c.on_boot;
    saved.taskbar.enabled = c.enabled_before;
    saved.taskbar.gaming_mode = true;
    std::filesystem::create_directories(folder());
    ASSERT_TRUE(write_file_replacing(folder() / "state.json", write_state_text(saved)));

    auto startup = start_up();
    ASSERT_TRUE(startup);
    EXPECT_EQ(startup.value().state.taskbar.enabled, c.expected);
    EXPECT_FALSE(startup.value().state.taskbar.gaming_mode);
    // In memory only: the file keeps what was saved.
    EXPECT_EQ(read_file(folder() / "state.json"), write_state_text(saved));
  }
}

TEST_F(StartUp, ADamagedStateFileStartsFromDefaultsAndStaysOnDisk) {
  std::filesystem::create_directories(folder());
  std::ofstream(folder() / "state.json") << "{\"todos\": [";
  auto startup = start_up();
  ASSERT_TRUE(startup);
  // Unparseable JSON yields exactly the default state, and the file is left as it was, byte for
  // byte.
  EXPECT_EQ(startup.value().state, default_state());
  EXPECT_EQ(read_file(folder() / "state.json"), "{\"todos\": [");
}

TEST_F(StartUp, RemovesTheTemporaryFilesOfAKilledWriterButNoneThatMayStillBeWritten) {
  namespace fs = std::filesystem;
  fs::create_directories(folder());
  // Every file below is backdated one hour except state.json.tmp-88-0, which stays fresh.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const char* name : {"state.json.tmp-4242-0", "state.json.tmp-4242-1", "state.json.tmp-77-9", "other.json.tmp-1-0",
                           "state.json.tmpfile", "state.json"}) {
    std::ofstream(folder() / name) << "{}";
    fs::last_write_time(folder() / name, old);
  }
  std::ofstream(folder() / "state.json.tmp-88-0") << "{\"quiet_mode\": tr";  // another copy's write in progress
  ASSERT_TRUE(start_up());
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder())) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  // The three old state.json.tmp-<number>-<number> files are removed; other.json.tmp-1-0 has
  // another base name, state.json.tmpfile lacks that suffix form, state.json.tmp-88-0 is recent,
  // and diag.log is the log start-up wrote.
  EXPECT_EQ(left, (std::vector<std::string>{"diag.log", "other.json.tmp-1-0", "state.json", "state.json.tmp-88-0",
                                            "state.json.tmpfile"}));
}

TEST_F(StartUp, TheLogKeepsTheStartOfTheRunOneLinePerEntryAndStopsNearItsCap) {
  ASSERT_TRUE(start_up());
  const DiagLog diag(folder() / "diag.log");
  // The value holds a newline followed by text shaped like an entry start; 3000 entries of about
  // 1030 bytes each far exceed the cap.
  const std::string value = "visor\n[1] forged " + std::string(1000, 'v');
  for (int i = 0; i < 3000; ++i) diag.append("get_persisted_state eye=" + value + " bg=blend");
  const std::string log = read_file(folder() / "diag.log");
  // The log ends between the cap and the cap plus about two 1100-byte entries.
  EXPECT_LE(log.size(), kDiagLogMaxBytes + 2 * 1100);
  EXPECT_GE(log.size(), kDiagLogMaxBytes);
  std::istringstream lines(log);
  std::string line, last;
  int count = 0;
  while (std::getline(lines, line)) {
    // Each line begins with "[", and the first is still the boot line.
    EXPECT_EQ(line.rfind("[", 0), 0u) << line.substr(0, 40);
    if (count == 0) {
      EXPECT_NE(line.find("] boot eye=visor"), std::string::npos) << line;
    }
    last = line;
    ++count;
  }
  // The last line is the full notice.
  EXPECT_NE(last.find(kDiagLogFullNotice), std::string::npos) << last;
  EXPECT_EQ(log.back(), '\n');
  diag.append("one more");
  // Once the log is full, further appends leave it unchanged.
  EXPECT_EQ(read_file(folder() / "diag.log"), log);
}

}  // namespace
}  // namespace zivo
