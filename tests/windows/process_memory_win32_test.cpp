#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ports/process_memory.h"
#include "windows_test_support.h"

namespace zivo {
namespace {

TEST(ProcessMemoryTest, TrimCountsTheProgramAndEachChildItCouldEmpty) {
  auto memory = make_system_process_memory();
  const std::uint32_t alone = memory->trim_process_tree();
  EXPECT_GE(alone, 1u);

  zivo_test::ChildProcess child(L"", zivo_test::kHelperIdleFlag);
  ASSERT_TRUE(child.started());
  // No rate limit in this layer: a second trim right away does the work again.
  EXPECT_EQ(memory->trim_process_tree(), alone + 1);
}

}  // namespace
}  // namespace zivo
