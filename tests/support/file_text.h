#pragma once
// Whole files and fresh folders for tests that check what was written.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

namespace zivo::test {

// Empty when the file cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A new empty folder under the temporary folder, named prefix + a random number.
inline std::filesystem::path fresh_folder(std::string_view prefix) {
  std::random_device random;
  auto folder = std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(random()));
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace zivo::test
