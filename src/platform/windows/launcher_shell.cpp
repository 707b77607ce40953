// Shell-open on Windows: ShellExecuteW with the "open" verb.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "core/url/external_url.h"
#include "platform/windows/wide.h"
#include "ports/launcher.h"

namespace zivo {
namespace {

class ShellLauncher final : public Launcher {
 public:
  Status shell_open(const std::string& target) override {
    if (Status checked = check_launch_target(target); !checked.ok()) return checked;
    const std::wstring wide = widen(target);
    HINSTANCE result =
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // The HINSTANCE is only a status code kept for 16-bit compatibility: above 32 means success.
    const auto value = reinterpret_cast<INT_PTR>(result);
    if (value > 32) return ok_status();
    return fail(launch_failure_text(target, static_cast<long long>(value)));
  }
};

}  // namespace

std::unique_ptr<Launcher> make_system_launcher() { return std::make_unique<ShellLauncher>(); }

}  // namespace zivo
