// Desktop notifications on Linux: a private connection to the session bus turns itself into a
// monitor (org.freedesktop.DBus.Monitoring.BecomeMonitor) for Notify calls to the notification
// service, so Zivo sees each notification on its way without taking the service's place. Each
// source runs one thread with its own GLib main context; every bus step there has a time-out.
#include <gio/gio.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "ports/environment.h"
#include "ports/notification_sources.h"

namespace zivo {
namespace {

constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kMember = "Notify";
constexpr const char* kMatchRule = "type='method_call',interface='org.freedesktop.Notifications',member='Notify'";
constexpr const char* kNotifySignature = "(susssasa{sv}i)";
constexpr guint kConnectTimeoutMs = 3000;
constexpr gint kCallTimeoutMs = 3000;

// The listener as the bus thread sees it. stop() waits for a call in progress and bars new ones,
// without holding a lock while the listener runs.
struct Delivery {
  std::mutex mutex;
  std::condition_variable idle;
  DesktopNotifications::Listener listener;
  bool closed = false;
  int in_flight = 0;

  void deliver(const DesktopNotice& notice) {
    {
      std::lock_guard lock(mutex);
      if (closed) return;
      ++in_flight;
    }
    listener(notice);
    {
      std::lock_guard lock(mutex);
      --in_flight;
    }
    idle.notify_all();
  }

  void close() {
    std::unique_lock lock(mutex);
    closed = true;
    idle.wait(lock, [this] { return in_flight == 0; });
  }
};

// The session bus address, without ever starting a bus: only what the session announces.
std::optional<std::string> session_bus_address() {
  if (auto address = get_environment("DBUS_SESSION_BUS_ADDRESS"); address && !address->empty()) return address;
  if (auto runtime = get_environment("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) {
    const std::filesystem::path socket = std::filesystem::path(*runtime) / "bus";
    std::error_code error;
    if (std::filesystem::exists(socket, error)) return "unix:path=" + socket.string();
  }
  return std::nullopt;
}

DesktopNotice notice_from(GVariant* body) {
  const gchar* app_name = "";
  const gchar* summary = "";
  const gchar* text = "";
  g_variant_get_child(body, 0, "&s", &app_name);
  g_variant_get_child(body, 3, "&s", &summary);
  g_variant_get_child(body, 4, "&s", &text);
  return DesktopNotice{app_name, summary, text};
}

// Runs on GDBus's worker thread for every message the connection receives.
GDBusMessage* on_message(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
  if (!incoming) return message;
  const GDBusMessageType type = g_dbus_message_get_message_type(message);
  if (type != G_DBUS_MESSAGE_TYPE_METHOD_CALL && type != G_DBUS_MESSAGE_TYPE_SIGNAL) return message;
  if (type == G_DBUS_MESSAGE_TYPE_METHOD_CALL && g_strcmp0(g_dbus_message_get_interface(message), kInterface) == 0 &&
      g_strcmp0(g_dbus_message_get_member(message), kMember) == 0) {
    GVariant* body = g_dbus_message_get_body(message);
    if (body != nullptr && g_variant_is_of_type(body, G_VARIANT_TYPE(kNotifySignature))) {
      (*static_cast<std::shared_ptr<Delivery>*>(data))->deliver(notice_from(body));
    }
  }
  // A monitor must never answer: calls and signals stop here, or GDBus would reply to calls that
  // were never meant for it and the bus would drop the connection.
  g_object_unref(message);
  return nullptr;
}

class DbusNotificationMonitor final : public DesktopNotifications {
 public:
  ~DbusNotificationMonitor() override { stop(); }

  void start(Listener listener) override {
    std::lock_guard lock(control_);
    if (running_) return;
    if (thread_.joinable()) thread_.join();  // a run that ended by itself
    delivery_ = std::make_shared<Delivery>();
    delivery_->listener = std::move(listener);
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    cancellable_ = g_cancellable_new();
    running_ = true;
    thread_ = std::thread([this, context = context_, loop = loop_, cancellable = cancellable_,
                           delivery = delivery_] { run(context, loop, cancellable, delivery); });
  }

  bool running() const override { return running_; }

  void stop() override {
    std::lock_guard lock(control_);
    if (!thread_.joinable()) return;
    g_cancellable_cancel(cancellable_);
    g_main_loop_quit(loop_);
    thread_.join();
    delivery_->close();
    g_object_unref(cancellable_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
    cancellable_ = nullptr;
    loop_ = nullptr;
    context_ = nullptr;
    running_ = false;
  }

 private:
  struct Run {
    GMainLoop* loop;
    GCancellable* cancellable;
    std::shared_ptr<Delivery> delivery;
    GDBusConnection* connection = nullptr;
    guint filter = 0;
  };

  void run(GMainContext* context, GMainLoop* loop, GCancellable* cancellable, std::shared_ptr<Delivery> delivery) {
    g_main_context_push_thread_default(context);
    Run state{loop, cancellable, std::move(delivery)};
    if (const auto address = session_bus_address()) {
      const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
      g_dbus_connection_new_for_address(address->c_str(), flags, nullptr, cancellable, on_connected, &state);
      // A bus that accepts the socket but never finishes the handshake must not hold the source.
      GSource* deadline = g_timeout_source_new(kConnectTimeoutMs);
      g_source_set_callback(
          deadline,
          [](gpointer data) -> gboolean {
            auto* s = static_cast<Run*>(data);
            if (s->connection == nullptr) g_cancellable_cancel(s->cancellable);
            return G_SOURCE_REMOVE;
          },
          &state, nullptr);
      g_source_attach(deadline, context);
      g_main_loop_run(loop);
      g_source_destroy(deadline);
      g_source_unref(deadline);
      // Let a connect or call that is still under way see the cancellation and finish.
      g_cancellable_cancel(cancellable);
      while (g_main_context_iteration(context, FALSE)) {
      }
    }
    if (state.connection != nullptr) {
      if (state.filter != 0) g_dbus_connection_remove_filter(state.connection, state.filter);
      g_signal_handlers_disconnect_by_data(state.connection, &state);
      g_dbus_connection_close(state.connection, nullptr, nullptr, nullptr);
      g_object_unref(state.connection);
    }
    g_main_context_pop_thread_default(context);
    running_ = false;
  }

  static void on_connected(GObject*, GAsyncResult* result, gpointer data) {
    auto* s = static_cast<Run*>(data);
    GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, nullptr);
    if (connection == nullptr) {
      g_main_loop_quit(s->loop);
      return;
    }
    s->connection = connection;
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    g_signal_connect(connection, "closed", G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer d) {
                       g_main_loop_quit(static_cast<Run*>(d)->loop);
                     }),
                     s);
    s->filter = g_dbus_connection_add_filter(connection, on_message, new std::shared_ptr<Delivery>(s->delivery),
                                             [](gpointer d) { delete static_cast<std::shared_ptr<Delivery>*>(d); });
    GVariantBuilder rules;
    g_variant_builder_init(&rules, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&rules, "s", kMatchRule);
    g_dbus_connection_call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus.Monitoring", "BecomeMonitor", g_variant_new("(asu)", &rules, 0u),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, s->cancellable, on_monitoring, s);
  }

  static void on_monitoring(GObject* source, GAsyncResult* result, gpointer data) {
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (reply == nullptr) {
      g_main_loop_quit(static_cast<Run*>(data)->loop);
      return;
    }
    g_variant_unref(reply);
  }

  std::mutex control_;
  std::atomic<bool> running_{false};
  std::thread thread_;
  std::shared_ptr<Delivery> delivery_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GCancellable* cancellable_ = nullptr;
};

}  // namespace

std::unique_ptr<DesktopNotifications> make_system_desktop_notifications() {
  return std::make_unique<DbusNotificationMonitor>();
}

}  // namespace zivo
