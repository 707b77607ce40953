// Launch at start-up as an XDG autostart file, in a private configuration folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include "core/resource/autostart_entry.h"
#include "ports/environment.h"
#include "ports/startup_entry.h"
#include "../../support/file_text.h"

namespace zivo {
namespace {

namespace fs = std::filesystem;

using test::read_file;

// Points XDG_CONFIG_HOME and HOME at a fresh folder and puts them back afterwards.
class XdgStartupEntry : public ::testing::Test {
 protected:
  XdgStartupEntry() {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("zivo-autostart-" + std::to_string(random()));
    fs::create_directories(root_);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("HOME", (root_ / "home").c_str(), 1);
  }
  ~XdgStartupEntry() override {
    restore("XDG_CONFIG_HOME", saved_xdg_);
    restore("HOME", saved_home_);
    fs::remove_all(root_);
  }

  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  std::optional<std::string> saved_xdg_ = get_environment("XDG_CONFIG_HOME");
  std::optional<std::string> saved_home_ = get_environment("HOME");
  fs::path root_;
  std::unique_ptr<StartupEntry> entry_ = make_system_startup_entry();
};

TEST_F(XdgStartupEntry, WritesAQuotedExecOfThisProgramAndRemovesIt) {
  const fs::path file = root_ / "config" / "autostart" / "zivo.desktop";
  EXPECT_FALSE(entry_->is_enabled());

  auto on = entry_->set_enabled(true);
  ASSERT_TRUE(on) << on.error();
  EXPECT_TRUE(on.value());
  EXPECT_TRUE(entry_->is_enabled());
  const std::string text = read_file(file);
  EXPECT_NE(text.find("\nExec=" + quote_exec_argument(executable_path()).value() + "\n"), std::string::npos) << text;

  auto off = entry_->set_enabled(false);
  ASSERT_TRUE(off) << off.error();
  EXPECT_FALSE(off.value());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(entry_->is_enabled());

  // Nothing to remove counts as success.
  auto again = entry_->set_enabled(false);
  ASSERT_TRUE(again) << again.error();
  EXPECT_FALSE(again.value());
}

TEST_F(XdgStartupEntry, WithoutXdgConfigHomeTheEntryGoesUnderHome) {
  unsetenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(entry_->set_enabled(true));
  EXPECT_TRUE(fs::exists(root_ / "home" / ".config" / "autostart" / "zivo.desktop"));
  EXPECT_TRUE(entry_->is_enabled());
}

TEST_F(XdgStartupEntry, FailuresNameTheOperationAndTheReason) {
  // The configuration folder is a plain file: nothing can be created under it.
  std::ofstream(root_ / "config") << "not a folder";
  auto refused = entry_->set_enabled(true);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("Failed to register startup entry (")) << refused.error();
  EXPECT_FALSE(entry_->is_enabled());

  // Something that is not a file sits where the entry would be and cannot be removed.
  setenv("XDG_CONFIG_HOME", (root_ / "other").c_str(), 1);
  fs::create_directories(root_ / "other" / "autostart" / "zivo.desktop" / "inside");
  auto stuck = entry_->set_enabled(false);
  ASSERT_FALSE(stuck);
  EXPECT_TRUE(stuck.error().starts_with("Failed to remove startup entry (")) << stuck.error();
}

}  // namespace
}  // namespace zivo
