#pragma once
// The peek pills on Windows: two layered windows owned by a thread of their own with its own
// message loop. Other threads change the shared record under its lock and post one repaint message.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/pill/peek_pill.h"
#include "ports/peek_pill_windows.h"

namespace zivo {

inline constexpr UINT kPillRepaintMessage = WM_APP + 0x4D;
inline constexpr const wchar_t* kPillWindowClass = L"ZivoNativePeekPill";

// One picture as it went to UpdateLayeredWindow.
struct PillPaint {
  PillKind kind = PillKind::kNotch;
  PillFrame frame;
  std::vector<std::uint32_t> pixels;
};

class Win32PeekPillWindows final : public PeekPillWindows {
 public:
  // `on_paint` runs on the pill thread after each picture has been handed to its window.
  explicit Win32PeekPillWindows(std::function<void(const PillPaint&)> on_paint = {});
  // Ends the pill thread and destroys its windows; the product keeps one instance for the whole run.
  ~Win32PeekPillWindows() override;

  void show(PillKind kind, std::string accent, std::string position, double scale) override;
  void hide(PillKind kind) override;

  // Null until the pill thread has created the window, or when creating it failed.
  HWND window(PillKind kind) const;
  // Blocks until the pill thread has created its windows and painted them once (starting it).
  void wait_ready();

  struct Shared;

 private:
  void request_repaint();
  void start();

  std::shared_ptr<Shared> shared_;
  std::once_flag started_;
  std::thread thread_;
};

std::unique_ptr<PeekPillWindows> make_win32_peek_pill_windows();

}  // namespace zivo
