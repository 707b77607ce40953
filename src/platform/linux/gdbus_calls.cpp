/*
 * GDBus helpers: synchronous calls under a caller-chosen time-out that never auto-start a service,
 * property reads, bus address lookup, and private connections made under a deadline.
 * BusConnection::get caches one connection and reconnects when it is closed; SilentPeers records
 * how long each peer is skipped.
 */
#include "platform/linux/gdbus_calls.h"

#include <sys/stat.h>

#include "ports/environment.h"

namespace zivo::gdbus {
namespace {

constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* kStandardSystemBus = "unix:path=/run/dbus/system_bus_socket";

// Takes over the caller's reference; it is dropped when the last shared_ptr goes.
Connection adopt(GDBusConnection* connection) {
  return Connection(connection, [](GDBusConnection* c) { g_object_unref(c); });
}

}  // namespace

// Cancellation counts too, matching connect_with_deadline, whose only cancel comes from its timer.
bool timed_out(const GError* error) {
  return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
         g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

CallResult call(GDBusConnection* connection, const std::string& destination, const char* path, const char* interface,
                const char* method, GVariant* parameters, const GVariantType* reply_type, int timeout_ms) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(connection, destination.c_str(), path, interface, method, parameters,
                                                reply_type, G_DBUS_CALL_FLAGS_NO_AUTO_START, timeout_ms, nullptr, &error);
  return {VariantPtr(reply), ErrorPtr(error)};
}

VariantPtr get_all(GDBusConnection* connection, const std::string& destination, const char* path,
                   const char* interface, int timeout_ms, ErrorPtr* error) {
  CallResult result = call(connection, destination, path, kPropertiesInterface, "GetAll",
                           g_variant_new("(s)", interface), G_VARIANT_TYPE("(a{sv})"), timeout_ms);
  if (result.error) {
    if (error != nullptr) *error = std::move(result.error);
    return nullptr;
  }
  // Unwraps the (a{sv}) reply tuple to its one child, a new reference VariantPtr owns.
  return VariantPtr(g_variant_get_child_value(result.reply.get(), 0));
}

VariantPtr lookup(GVariant* dictionary, const char* key) {
  if (dictionary == nullptr || !g_variant_is_of_type(dictionary, G_VARIANT_TYPE_VARDICT)) return nullptr;
  return VariantPtr(g_variant_lookup_value(dictionary, key, nullptr));
}

std::string text_value(GVariant* value) {
  if (value == nullptr) return {};
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) {
    // The string points into the variant, so it is copied before the caller can drop `value`.
    return g_variant_get_string(value, nullptr);
  }
  return {};
}

// Connecting waits on the bus's answer too, so it gets the same bound as every call.
Connection connect_with_deadline(const std::string& address, int timeout_ms) {
  // Lives on this frame; the loop below runs until the callback sets done, so the pointer given to
  // it stays valid.
  struct Pending {
    GDBusConnection* connection = nullptr;
    bool done = false;
  } pending;
  GMainContext* context = g_main_context_new();
  // As thread-default, this private context dispatches the connect's callback and the timer only
  // in the loop below.
  g_main_context_push_thread_default(context);
  GCancellable* cancellable = g_cancellable_new();
  g_dbus_connection_new_for_address(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, cancellable,
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto* p = static_cast<Pending*>(data);
        GError* error = nullptr;
        p->connection = g_dbus_connection_new_for_address_finish(result, &error);
        if (error != nullptr) g_error_free(error);
        p->done = true;
      },
      &pending);
  // If the timer fires first it cancels the connect, which then finishes with an error and a null
  // connection, ending the loop.
  GSource* timer = g_timeout_source_new(static_cast<guint>(timeout_ms));
  g_source_set_callback(
      timer,
      [](gpointer data) -> gboolean {
        g_cancellable_cancel(static_cast<GCancellable*>(data));
        return G_SOURCE_REMOVE;
      },
      cancellable, nullptr);
  g_source_attach(timer, context);
  while (!pending.done) g_main_context_iteration(context, TRUE);
  // The timer may not have fired; destroying it keeps it from cancelling later.
  g_source_destroy(timer);
  g_source_unref(timer);
  g_object_unref(cancellable);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  if (pending.connection == nullptr) return nullptr;
  // Our own connection: a bus that goes away must not end the program.
  g_dbus_connection_set_exit_on_close(pending.connection, FALSE);
  return adopt(pending.connection);
}

std::string session_bus_address() {
  if (auto address = get_environment("DBUS_SESSION_BUS_ADDRESS"); address && !address->empty()) return *address;
  // For XDG_RUNTIME_DIR=/run/user/1000 this gives unix:path=/run/user/1000/bus, escaped for D-Bus
  // address syntax, but only when that path is a socket.
  if (auto runtime = get_environment("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) {
    const std::string socket = *runtime + "/bus";
    struct stat info {};
    if (stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
      char* escaped = g_dbus_address_escape_value(socket.c_str());
      std::string address = std::string("unix:path=") + escaped;
      g_free(escaped);
      return address;
    }
  }
  return {};
}

std::string system_bus_address() {
  if (auto address = get_environment("DBUS_SYSTEM_BUS_ADDRESS"); address && !address->empty()) return *address;
  return kStandardSystemBus;
}

// Checks the cache under the lock, connects without it, then checks again: a live connection
// stored meanwhile by another thread wins and `made` is dropped.
Connection BusConnection::get() {
  {
    std::lock_guard lock(mutex_);
    if (connection_ && !g_dbus_connection_is_closed(connection_.get())) return connection_;
  }
  const std::string address = address_.empty() ? fallback_() : address_;
  if (address.empty()) return nullptr;
  Connection made = connect_with_deadline(address, timeout_ms_);
  std::lock_guard lock(mutex_);
  if (connection_ && !g_dbus_connection_is_closed(connection_.get())) return connection_;
  connection_ = std::move(made);
  return connection_;
}

bool SilentPeers::silent(const std::string& peer) {
  std::lock_guard lock(mutex_);
  const auto found = until_.find(peer);
  return found != until_.end() && found->second > std::chrono::steady_clock::now();
}

void SilentPeers::mark(const std::string& peer) {
  std::lock_guard lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  // Expired entries are pruned on each mark so the map does not grow; marking a peer again moves
  // its time to now plus pause_.
  std::erase_if(until_, [now](const auto& entry) { return entry.second <= now; });
  until_[peer] = now + pause_;
}

}  // namespace zivo::gdbus
