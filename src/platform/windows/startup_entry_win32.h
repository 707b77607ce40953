#pragma once
// The launch-at-start-up entry as a value of a per-user registry key. The product uses the Run key;
// tests point it at a scratch key of their own.
#include <functional>
#include <memory>
#include <string>

#include "core/common/result.h"
#include "ports/startup_entry.h"

namespace zivo {

inline constexpr const wchar_t* kRunKeyPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* kStartupValueName = L"Zivo";

// `subkey` lives under HKEY_CURRENT_USER. `executable` answers the path to register, or the reason
// it could not be found; the default asks the system for the running executable.
std::unique_ptr<StartupEntry> make_registry_startup_entry(
    std::wstring subkey, std::function<Result<std::wstring>()> executable = {});

}  // namespace zivo
