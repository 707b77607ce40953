// The entry point on Windows. zivo.exe is a GUI program, so no console window opens with it (at
// sign-in from the Run key, say) and none can be closed to end it without its restore step. Started
// with arguments (from a terminal or a script) it borrows its parent's console, so the usage, the
// browser host's address and fatal errors reach whoever started it.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/windows/console_win32.h"
#include "platform/windows/wide.h"
#include "zivo_main.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  LPWSTR* wide_args = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 0; wide_args != nullptr && i < count; ++i) args.push_back(zivo::narrow(wide_args[i]));
  if (wide_args != nullptr) LocalFree(wide_args);
  if (args.empty()) args.emplace_back("zivo");
  if (args.size() > 1) zivo::attach_parent_console();

  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return zivo_main(static_cast<int>(args.size()), argv.data());
}
