/*
 * Writes a fatal message to standard error as one line and flushes it.
 */
#include <cstdio>
#include <string>

#include "ports/fatal_message.h"

namespace zivo {

void show_fatal_message(std::string_view text) {
  const std::string line = std::string(text) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace zivo
