#pragma once
// Media sessions on Linux: MPRIS players on the session bus, over GDBus.
#include <memory>
#include <string>

#include "platform/linux/http_fetch.h"
#include "ports/media_sessions.h"

namespace zivo {

struct MprisOptions {
  // Empty: this login's session bus (DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus). Never
  // auto-launches a bus.
  std::string bus_address;
  // Art behind http(s) addresses; null: such art is not read.
  HttpBodyFetch fetch;
};

std::unique_ptr<MediaSessions> make_mpris_media_sessions(MprisOptions options);

}  // namespace zivo
