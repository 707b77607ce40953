#pragma once
// The notification-area icon on Windows: Shell_NotifyIconW on a hidden window of the thread that
// shows it, and a popup menu of plain items. Selections arrive on that same thread.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ports/tray.h"

namespace zivo {

// The icon's callback message to the hidden window.
inline constexpr UINT kTrayCallbackMessage = WM_APP + 0x54;
// Menu command ids are the item's position plus this.
inline constexpr UINT kTrayFirstCommand = 1;

// A popup menu with one plain item per entry, in order; null on failure.
HMENU build_tray_menu(const std::vector<TrayItem>& items);

class Win32Tray final : public Tray {
 public:
  Win32Tray();
  // Removes the icon; on the thread that called show().
  ~Win32Tray() override;
  // Call on the thread whose message loop will serve the icon (the event loop).
  Status show(const std::string& tooltip, const std::vector<TrayItem>& items,
              std::function<void(std::string_view id)> on_select) override;
  // The hidden window the icon reports to; null before show().
  HWND window() const { return window_; }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  bool add_icon();
  void open_menu();

  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  UINT taskbar_created_ = 0;
  std::wstring tooltip_;
  std::vector<TrayItem> items_;
  std::function<void(std::string_view)> on_select_;
};

std::unique_ptr<Tray> make_win32_tray();

}  // namespace zivo
