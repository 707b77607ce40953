/*
 * Tests the system launcher's shell_open. Empty targets and targets holding control characters
 * must fail with one fixed message before the shell is asked. A genuine shell failure must name
 * the target and the Win32 code.
 */
#include <gtest/gtest.h>

#include <string>

#include "ports/launcher.h"

namespace zivo {
namespace {

TEST(ShellLauncherTest, EmptyTargetsAndControlCharactersAreRefusedBeforeTheShellIsAsked) {
  auto launcher = make_system_launcher();
  // Tab, DEL, the two-byte UTF-8 form of U+0085 and a line feed each carry a control character;
  // the empty string covers the remaining refusal.
  for (const std::string target : {std::string(), std::string("notepad\t.exe"), std::string("a\x7f"),
                                   std::string("C:\\x\xc2\x85y.txt"), std::string("line\nbreak")}) {
    Status status = launcher->shell_open(target);
    ASSERT_FALSE(status.ok()) << testing::PrintToString(target);
    EXPECT_EQ(status.error(), "Invalid launch target") << testing::PrintToString(target);
  }
}

TEST(ShellLauncherTest, AShellFailureNamesTheTargetAndTheWin32Code) {
  const std::string target = "C:\\zivo-does-not-exist\\nothing-here.txt";
  Status status = make_system_launcher()->shell_open(target);
  ASSERT_FALSE(status.ok());
  // SE_ERR_FNF or SE_ERR_PNF: which one depends on how far the shell got.
  EXPECT_TRUE(status.error() == "Failed to launch '" + target + "' (Win32 code 2)" ||
              status.error() == "Failed to launch '" + target + "' (Win32 code 3)")
      << status.error();
}

}  // namespace
}  // namespace zivo
