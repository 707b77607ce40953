// The Linux memory trim against real child processes: it counts Zivo and each descendant it visits.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "ports/process_memory.h"

extern char** environ;

namespace zivo {
namespace {

using namespace std::chrono_literals;

std::vector<pid_t> children_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<pid_t> out;
  for (pid_t child; in >> child;) out.push_back(child);
  return out;
}

TEST(LinuxProcessMemory, CountsItselfAndEveryLivingDescendant) {
  auto memory = make_system_process_memory();
  const std::uint32_t before = memory->trim_process_tree();
  EXPECT_GE(before, 1u);

  // A shell with two children of its own: three descendants on two levels.
  pid_t shell = 0;
  const char* argv[] = {"/bin/sh", "-c", "/bin/sleep 30 & /bin/sleep 30 & wait", nullptr};
  ASSERT_EQ(posix_spawn(&shell, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  std::vector<pid_t> grandchildren;
  for (int i = 0; i < 500 && grandchildren.size() < 2; ++i) {
    std::this_thread::sleep_for(10ms);
    grandchildren = children_of(shell);
  }
  ASSERT_EQ(grandchildren.size(), 2u);

  EXPECT_EQ(memory->trim_process_tree(), before + 3);

  for (const pid_t pid : grandchildren) kill(pid, SIGKILL);
  kill(shell, SIGKILL);
  int status = 0;
  waitpid(shell, &status, 0);
  // The orphaned sleeps went to init (or a subreaper) and are no longer ours.
  for (int i = 0; i < 500 && memory->trim_process_tree() != before; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(memory->trim_process_tree(), before);
}

}  // namespace
}  // namespace zivo
