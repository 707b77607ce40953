/*
 * Drives a Win32 event loop from a second thread. Fifty posted tasks must run in posting order on
 * the thread that called run. The code given to quit must come back from run, and only after the
 * exit hook has run on that same thread.
 */
#include "platform/windows/event_loop_win32.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace zivo {
namespace {

TEST(Win32EventLoopTest, TasksFromOtherThreadsRunInOrderOnTheLoopThreadAndQuitRunsTheExitHook) {
  Win32EventLoop loop;
  const DWORD loop_thread = GetCurrentThreadId();
  std::vector<int> ran;
  bool all_on_loop = true;
  bool exit_hook_ran = false;

  std::thread poster([&] {
    for (int i = 0; i < 50; ++i) {
      loop.post([&, i] {
        ran.push_back(i);
        all_on_loop = all_on_loop && GetCurrentThreadId() == loop_thread;
      });
    }
    loop.quit(3);
  });
  const int code = loop.run([&] { exit_hook_ran = GetCurrentThreadId() == loop_thread; });
  poster.join();

  EXPECT_EQ(code, 3);
  EXPECT_TRUE(exit_hook_ran);
  EXPECT_TRUE(all_on_loop);
  ASSERT_EQ(ran.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);

  // After the loop has ended nothing runs any more.
  bool late = false;
  // Pumping the thread's queue by hand afterwards shows that a task posted after run returned is
  // never dispatched.
  loop.post([&] { late = true; });
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_FALSE(late);
}

}  // namespace
}  // namespace zivo
