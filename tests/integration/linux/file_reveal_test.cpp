// Revealing a file asks the session bus's FileManager1 service (scripts/test-peers.sh runs a fake
// one that logs each call) to show the item selected.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/shelf/shelf.h"
#include "ports/file_reveal.h"
#include "../../support/child_process.h"
#include "../../support/test_peers.h"

namespace zivo {
namespace {

std::string read_all(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FileRevealDbus, ShowItemsGetsTheFileUriOfTheItem) {
  ZIVO_REQUIRE_TEST_PEERS();
  const char* log = std::getenv("ZIVO_FILE_MANAGER_LOG");
  ASSERT_NE(log, nullptr);
  auto reveal = make_system_file_reveal();
  ASSERT_NE(reveal, nullptr);
  const std::string path =
      (std::filesystem::temp_directory_path() / ("zivo reveal " + std::to_string(getpid()) + ".txt")).string();
  ASSERT_TRUE(reveal->reveal(path).ok());
  // The service has answered, so its log line is written.
  EXPECT_NE(read_all(log).find("ShowItems " + file_uri(path) + "\n"), std::string::npos);
}

}  // namespace
}  // namespace zivo
