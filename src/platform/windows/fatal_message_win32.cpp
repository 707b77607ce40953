/*
 * Sends a fatal message to standard error when that handle leads somewhere, and otherwise shows it
 * in a foreground error box.
 */
#include <cstdio>
#include <string>

#include "platform/windows/console_win32.h"
#include "platform/windows/wide.h"
#include "ports/fatal_message.h"

namespace zivo {

void show_fatal_message(std::string_view text) {
  if (has_standard_handle(STD_ERROR_HANDLE)) {
    const std::string line = std::string(text) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    return;
  }
  MessageBoxW(nullptr, widen(text).c_str(), L"Zivo", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace zivo
