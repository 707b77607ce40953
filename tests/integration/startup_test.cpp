// Start-up against the real environment and files.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "core/shell/shell_config.h"
#include "ports/environment.h"
#include "ports/files.h"

namespace zivo {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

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
  EXPECT_TRUE(set_environment(kBrowserArgumentsVariable, "--caller-choice"));
  ASSERT_TRUE(start_up());
  EXPECT_EQ(get_environment(kBrowserArgumentsVariable), "--caller-choice");
}

TEST_F(StartUp, TruncatesTheLogAndWritesTheBootLine) {
  std::filesystem::create_directories(folder());
  std::ofstream(folder() / "diag.log") << "[1] from an earlier run\n";
  auto startup = start_up();
  ASSERT_TRUE(startup);
  EXPECT_EQ(startup.value().data_folder, folder());
  const std::string log = read_file(folder() / "diag.log");
  EXPECT_EQ(log.find("earlier run"), std::string::npos);
  EXPECT_NE(log.find("] boot eye=visor bg=blend pos=center tb_auto=false\n"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(folder() / "state.json"));
}

TEST_F(StartUp, TheTaskbarStartsOnlyWhenAcceptedAndOnBootAndNeverInGamingMode) {
  struct Case {
    bool accepted, on_boot, enabled_before, expected;
  };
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
  EXPECT_EQ(startup.value().state, default_state());
  EXPECT_EQ(read_file(folder() / "state.json"), "{\"todos\": [");
}

}  // namespace
}  // namespace zivo
