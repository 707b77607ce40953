// A stand-in for Zivo in the self-update test under Wine. Started plainly it leaves "<own path>.ran"
// beside itself; "swap STAGED TARGET FOLDER" hands STAGED to the self-update adapter the way Zivo
// does and exits, so the swap script can wait for this process to end.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/shell/program_data.h"
#include "platform/windows/wide.h"
#include "ports/self_update.h"

int wmain(int argc, wchar_t** argv) {
  if (argc == 5 && std::wstring(argv[1]) == L"swap") {
    auto update = zivo::make_system_self_update();
    const zivo::Status handed = update->swap_in(argv[2], argv[3], argv[4]);
    return handed ? 0 : 3;
  }
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::ofstream(std::filesystem::path(std::wstring(self) + L".ran")) << "ran";
  return 0;
}
