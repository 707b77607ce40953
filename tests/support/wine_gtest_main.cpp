// main() of the test programs in the Windows build. They run under Wine, which on a loaded machine
// has once stalled in process teardown after every result was printed; ending the process at once
// keeps a finished run from turning into a timeout.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::fflush(stdout);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
  return result;
}
