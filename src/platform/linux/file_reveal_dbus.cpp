// Reveal on Linux: org.freedesktop.FileManager1.ShowItems on the session bus, which file managers
// (Nautilus, Dolphin, Nemo, Thunar ...) answer by showing the folder with the item selected.
#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/shelf/shelf.h"
#include "ports/environment.h"
#include "ports/file_reveal.h"

namespace zivo {
namespace {

// The same bound applies to connecting (through Watchdog) and to the ShowItems call itself.
constexpr int kRevealTimeoutMs = 2000;

// Cancels `cancellable` unless disarmed first: connecting to a bus that never answers must not
// hold the worker for longer than the call's own time-out.
class Watchdog {
 public:
  // The thread waits up to the time-out for done_; if the destructor has not set it by then, it
  // cancels whatever connect or call is using the cancellable.
  explicit Watchdog(GCancellable* cancellable) : thread_([this, cancellable] {
    std::unique_lock lock(mutex_);
    if (!wake_.wait_for(lock, std::chrono::milliseconds(kRevealTimeoutMs), [this] { return done_; })) {
      g_cancellable_cancel(cancellable);
    }
  }) {}
  // Setting done_ under the lock before notifying means the thread either sees it in its predicate
  // or is woken; join returns before reveal() unrefs the cancellable.
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  // Declared last, so mutex_, wake_ and done_ are built before the thread starts using them.
  std::thread thread_;
};

class DbusFileReveal final : public FileReveal {
 public:
  explicit DbusFileReveal(std::string address) : address_(std::move(address)) {}

  Status reveal(const std::string& path) override {
    GCancellable* cancellable = g_cancellable_new();
    Status result = call(path, cancellable);
    g_object_unref(cancellable);
    return result;
  }

 private:
  Status call(const std::string& path, GCancellable* cancellable) {
    Watchdog watchdog(cancellable);
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable, &error);
    if (bus == nullptr) return failure(error);
    // A session bus that goes away must not end the program.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", file_uri(path).c_str());
    // The single item goes as a file URI; the trailing empty string fills the method's second (s)
    // argument.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kRevealTimeoutMs,
        cancellable, &error);
    // Released before the reply is checked, so both outcomes drop the connection.
    g_object_unref(bus);
    if (reply == nullptr) return failure(error);
    g_variant_unref(reply);
    return ok_status();
  }

  // Takes ownership of `error` and frees it; with no GError a generic text is reported.
  static Status failure(GError* error) {
    std::string text = error != nullptr ? error->message : "File manager did not answer";
    if (error != nullptr) g_error_free(error);
    return fail(std::move(text));
  }

  std::string address_;
};

}  // namespace

std::unique_ptr<FileReveal> make_system_file_reveal() {
  const auto address = get_environment("DBUS_SESSION_BUS_ADDRESS");
  // Without a session bus address there is no reveal, and the caller gets null.
  if (!address || address->empty()) return nullptr;
  return std::make_unique<DbusFileReveal>(*address);
}

}  // namespace zivo
