#pragma once
// The tray menu's texts; its actions are App::on_tray_item.
#include <string>
#include <string_view>

namespace zivo {

struct TrayMenuEntry {
  std::string_view id;
  std::string_view text;
};

// No separators, no check marks, in this order.
inline constexpr TrayMenuEntry kTrayMenu[] = {
    {"toggle", "Toggle Zivo"},
    {"toggle_autohide", "Toggle Auto-Hide in Browser/Games"},
    {"toggle_eco_sleep", "Toggle Eco Sleep (Ultra-Low Idle RAM)"},
    {"toggle_startup", "Toggle Launch at Windows Startup"},
    {"toggle_gaming", "Toggle Gaming Mode (Lock Hover \u00B7 Alt+G)"},
    {"restore_taskbar", "Restore Native Windows Taskbar"},
    {"pos_center", "Position: Top-Center"},
    {"pos_right", "Position: Top-Right (Avoid Tabs)"},
    {"updates", "Check for Updates"},
    {"trim", "Trim RAM Now"},
    {"quit", "Quit Zivo"},
};

// The product name, then a credit line.
std::string tray_tooltip();

}  // namespace zivo
