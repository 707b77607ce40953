/*
 * Shows a notification-area icon that reports to a hidden top-level window, and turns that
 * window's messages into a popup menu whose selection calls on_select with the chosen item's id.
 * show() stores the tooltip, items and handler, creates the window only on the first call, then
 * adds or updates the icon. procedure ties the Win32Tray to its window at WM_NCCREATE, unties it
 * at WM_NCDESTROY and sends every message in between to handle(). The menu is rebuilt from the
 * items each time it opens, and the command ids are positions plus kTrayFirstCommand. The icon is
 * re-added when Explorer broadcasts TaskbarCreated, and the destructor removes it.
 */
#include "platform/windows/tray_win32.h"

#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <utility>

#include "platform/windows/wide.h"

namespace zivo {
namespace {

constexpr const wchar_t* kTrayWindowClass = L"ZivoTrayWindow";
// Add, modify and delete all name the icon by this id together with the window.
constexpr UINT kIconId = 1;
constexpr std::string_view kTrayFailed = "Failed to create the tray icon";

HICON application_icon(HINSTANCE instance) {
  // The executable's icon resource 1 is its window icon, in the small size the notification area
  // draws; a build without one gets the stock icon.
  auto icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                            GetSystemMetrics(SM_CYSMICON), 0));
  // The stock icon is a shared system icon, loaded when the executable has no icon resource 1.
  return icon != nullptr ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

}  // namespace

// Ids run from kTrayFirstCommand upwards, so three items get commands 1, 2 and 3. The caller owns
// the menu and must destroy it.
HMENU build_tray_menu(const std::vector<TrayItem>& items) {
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return nullptr;
  UINT command = kTrayFirstCommand;
  for (const TrayItem& item : items) {
    AppendMenuW(menu, MF_STRING, command++, widen(item.text).c_str());
  }
  return menu;
}

Win32Tray::Win32Tray() = default;

Win32Tray::~Win32Tray() {
  // If show() never created the window, there is no icon to remove.
  if (window_ == nullptr) return;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = kIconId;
  // The icon is keyed by the window and kIconId, so it is removed before the window is destroyed.
  Shell_NotifyIconW(NIM_DELETE, &data);
  DestroyWindow(window_);
}

Status Win32Tray::show(const std::string& tooltip, const std::vector<TrayItem>& items,
                       std::function<void(std::string_view id)> on_select) {
  // The state is replaced on every call, so a second show() updates the items, handler and tooltip
  // of the icon already shown.
  items_ = items;
  on_select_ = std::move(on_select);
  tooltip_ = widen(tooltip);
  if (window_ == nullptr) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = kTrayWindowClass;
    // The result is ignored; if the class is already registered, creation uses that registration.
    RegisterClassExW(&window_class);
    // A real (hidden) top-level window: the menu needs one that can come to the foreground.
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kTrayWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              instance, this);
    if (window_ == nullptr) return fail(std::string(kTrayFailed));
    icon_ = application_icon(instance);
    // The id of the message Explorer broadcasts when the taskbar is created again.
    taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  }
  if (!add_icon()) return fail(std::string(kTrayFailed));
  return ok_status();
}

bool Win32Tray::add_icon() {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = kIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kTrayCallbackMessage;
  data.hIcon = icon_;
  // The tooltip is cut so at least one unit of the zeroed szTip stays as its NUL: szTip holds 128
  // units, so at most 127 characters are copied.
  const std::size_t length = std::min(tooltip_.size(), std::size(data.szTip) - 1);
  std::wmemcpy(data.szTip, tooltip_.c_str(), length);
  // Modify is tried first so a repeated show() updates the existing icon; add is used only when
  // there is no icon yet.
  if (Shell_NotifyIconW(NIM_MODIFY, &data)) return true;
  return Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

void Win32Tray::open_menu() {
  HMENU menu = build_tray_menu(items_);
  if (menu == nullptr) return;
  POINT point{};
  GetCursorPos(&point);
  // Without the foreground the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(window_);
  // Without TPM_RETURNCMD the chosen item arrives later as WM_COMMAND at window_ and is handled in
  // handle().
  TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, point.x, point.y, 0, window_, nullptr);
  // Posting a no-op message after the menu ends follows the shell's pattern for notification-icon
  // menus, so the menu works correctly the next time it opens.
  PostMessageW(window_, WM_NULL, 0, 0);
  DestroyMenu(menu);
}

LRESULT Win32Tray::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kTrayCallbackMessage) {
    // No NIM_SETVERSION is sent, so the low word of lparam carries the mouse or context-menu
    // message itself.
    const UINT event = LOWORD(lparam);
    if (event == WM_RBUTTONUP || event == WM_LBUTTONUP || event == WM_CONTEXTMENU) open_menu();
    return 0;
  }
  // A high word of 0 marks a menu command, not an accelerator or a control notification.
  if (message == WM_COMMAND && HIWORD(wparam) == 0) {
    const UINT command = LOWORD(wparam);
    // Ids from other sources are ignored: with three items only 1 to 3 pass. The first test keeps
    // the unsigned subtraction from wrapping.
    if (command >= kTrayFirstCommand && command - kTrayFirstCommand < items_.size() && on_select_) {
      // A copy: the handler may replace the items.
      const std::string id = items_[command - kTrayFirstCommand].id;
      on_select_(id);
    }
    return 0;
  }
  if (taskbar_created_ != 0 && message == taskbar_created_) {
    // Explorer restarted and forgot every icon.
    add_icon();
    return 0;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

LRESULT CALLBACK Win32Tray::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // WM_NCCREATE is the first message that carries the creation parameters. Messages that arrive
  // before it find no tray and go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* tray = static_cast<Win32Tray*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(tray));
    tray->window_ = window;
  }
  auto* tray = reinterpret_cast<Win32Tray*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (tray == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    // Untying the window here means later messages reach no tray, and window_ becomes null, so the
    // destructor does not destroy the window again.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    tray->window_ = nullptr;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return tray->handle(message, wparam, lparam);
}

std::unique_ptr<Tray> make_win32_tray() { return std::make_unique<Win32Tray>(); }

}  // namespace zivo
