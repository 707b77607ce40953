#pragma once
// One client connection to the sound server (PulseAudio, or PipeWire's pulse server) on its own
// mainloop thread. Every wait is bounded: a server that stops answering costs a caller at most a
// time-out, never a hung thread. Never starts a server of its own.
#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>
#include <string>

#include "core/common/result.h"

namespace zivo {

inline constexpr std::chrono::milliseconds kPulseTimeout{1500};
// After a failed connect, callers fail at once for this long instead of each waiting again.
inline constexpr std::chrono::milliseconds kPulseReconnectPause{2000};

class PulseConnection {
 public:
  // `client_name` is how the server lists the connection.
  explicit PulseConnection(const char* client_name);
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  // The mainloop lock for one piece of work. Callbacks run with it held, on the mainloop thread.
  class Session {
   public:
    explicit Session(PulseConnection& connection);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The connected context, connecting first when needed. Valid until the session ends.
    Result<pa_context*> context();
    // Releases the lock until `done` holds or the time-out passes; true when it holds.
    bool wait(const std::function<bool()>& done, std::chrono::milliseconds timeout = kPulseTimeout);
    // Waits for an operation (cancelled on time-out) and releases it; true when `done` holds.
    bool finish(pa_operation* op, const std::function<bool()>& done);
    // The context's last error as "message (0x...)", and its code.
    std::string error_text() const;
    int error_code() const;
    pa_threaded_mainloop* loop() const { return connection_.loop_; }

   private:
    PulseConnection& connection_;
    pa_context* context_ = nullptr;  // a reference of this session's own
  };

  // Wakes every waiter; for callbacks.
  static void signal(pa_threaded_mainloop* loop) { pa_threaded_mainloop_signal(loop, 0); }

 private:
  // A ready context with a reference for the caller.
  Result<pa_context*> connect();
  Result<pa_context*> connect_failed(std::chrono::steady_clock::time_point now, int code);
  void drop_context();

  std::string client_name_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  std::chrono::steady_clock::time_point failed_at_{};
  std::string last_error_;  // of the last failed connect; empty once connected
};

// A list or by-name query: `take` sees each record (on the mainloop thread). False when the server
// answered with an error or did not answer in time.
template <class Info>
struct PulseInfoQuery {
  std::function<void(const Info&)> take;
  pa_threaded_mainloop* loop = nullptr;
  bool done = false;
  bool failed = false;

  static void callback(pa_context*, const Info* info, int eol, void* self) {
    auto* query = static_cast<PulseInfoQuery*>(self);
    if (eol != 0) {
      query->failed = eol < 0;
      query->done = true;
      PulseConnection::signal(query->loop);
      return;
    }
    if (info != nullptr) query->take(*info);
  }
};

template <class Info, class Start>
bool pulse_query(PulseConnection::Session& session, Start start, std::function<void(const Info&)> take) {
  auto context = session.context();
  if (!context) return false;
  PulseInfoQuery<Info> query{std::move(take), session.loop()};
  pa_operation* op = start(context.value(), &PulseInfoQuery<Info>::callback, &query);
  if (!session.finish(op, [&] { return query.done; })) return false;
  return !query.failed;
}

struct PulseServerNames {
  std::string default_sink;
  std::string default_source;
};
// The server's default sink and source names (empty when it has none).
Result<PulseServerNames> pulse_server_names(PulseConnection::Session& session);

// Runs an operation that answers success or failure; fails with the server's error text.
Status pulse_run(PulseConnection::Session& session,
                 const std::function<pa_operation*(pa_context*, pa_context_success_cb_t, void*)>& start);

// Properties every stream of Zivo's carries: its name, and this process's id so that Zivo can tell
// its own streams from other programs' (the caller frees the list).
pa_proplist* pulse_stream_properties(const char* name);
bool pulse_stream_is_ours(const pa_proplist* properties);

}  // namespace zivo
