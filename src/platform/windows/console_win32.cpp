#include "platform/windows/console_win32.h"

#include <cstdio>
#include <iostream>

namespace zivo {

bool has_standard_handle(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

bool attach_parent_console() {
  const bool has_output = has_standard_handle(STD_OUTPUT_HANDLE);
  const bool has_error = has_standard_handle(STD_ERROR_HANDLE);
  // Redirected output stays where the starter sent it.
  if (has_output && has_error) return true;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
  FILE* reopened = nullptr;
  if (!has_output) freopen_s(&reopened, "CONOUT$", "w", stdout);
  if (!has_error) freopen_s(&reopened, "CONOUT$", "w", stderr);
  // Writes tried before the console was there have left the streams failed.
  std::cout.clear();
  std::cerr.clear();
  return true;
}

}  // namespace zivo
