#pragma once
// The tray icon of the desktop host: a StatusNotifier item through libayatana-appindicator3 where the
// build has it (which itself falls back to an XEmbed icon without a StatusNotifier host), else a
// GtkStatusIcon. No tray at all (a bare X server) is not an error: the icon simply never appears.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ports/tray.h"

namespace zivo {

class DesktopTray : public Tray {
 public:
  DesktopTray();
  ~DesktopTray() override;
  // GTK loop thread, after the desktop host has started; once.
  Status show(const std::string& tooltip, const std::vector<TrayItem>& items,
              std::function<void(std::string_view id)> on_select) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zivo
