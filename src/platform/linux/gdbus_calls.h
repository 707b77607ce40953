#pragma once
// GDBus as Zivo's Linux adapters use it: private connections made with a deadline, synchronous
// calls that never wait longer than the caller says, and a note of peers that let a call time out
// so they are left alone for a while. Never auto-launches a bus or a service.
#include <gio/gio.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zivo::gdbus {

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
struct VariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;
using Connection = std::shared_ptr<GDBusConnection>;

// The peer did not answer in time (or the call was cancelled for that reason).
bool timed_out(const GError* error);

struct CallResult {
  VariantPtr reply;
  ErrorPtr error;
};

// `parameters` may be floating (it is consumed); `reply_type` null accepts any reply.
CallResult call(GDBusConnection* connection, const std::string& destination, const char* path, const char* interface,
                const char* method, GVariant* parameters, const GVariantType* reply_type, int timeout_ms);

// org.freedesktop.DBus.Properties.GetAll on one interface: the a{sv}, or nothing.
VariantPtr get_all(GDBusConnection* connection, const std::string& destination, const char* path,
                   const char* interface, int timeout_ms, ErrorPtr* error = nullptr);
// One value of a vardict, or null.
VariantPtr lookup(GVariant* dictionary, const char* key);
// A string or object path value; empty for anything else.
std::string text_value(GVariant* value);

// A message bus connection of our own; nothing when it could not be made within `timeout_ms`.
Connection connect_with_deadline(const std::string& address, int timeout_ms);

// This login's session bus: DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus; empty when none.
std::string session_bus_address();
// The system bus: DBUS_SYSTEM_BUS_ADDRESS, else the standard socket.
std::string system_bus_address();

// One connection, made again when the bus went away; none while no bus can be reached. The lock is
// not held while connecting.
class BusConnection {
 public:
  // `address` empty: `fallback()` is asked each time a connection is made.
  BusConnection(std::string address, std::string (*fallback)(), int timeout_ms)
      : address_(std::move(address)), fallback_(fallback), timeout_ms_(timeout_ms) {}
  Connection get();

 private:
  std::string address_;
  std::string (*fallback_)();
  int timeout_ms_;
  std::mutex mutex_;
  Connection connection_;
};

// Peers (unique bus names or services) that let a call time out, and until when they are skipped.
class SilentPeers {
 public:
  explicit SilentPeers(std::chrono::milliseconds pause) : pause_(pause) {}
  bool silent(const std::string& peer);
  void mark(const std::string& peer);

 private:
  std::chrono::milliseconds pause_;
  std::mutex mutex_;
  std::map<std::string, std::chrono::steady_clock::time_point> until_;
};

}  // namespace zivo::gdbus
