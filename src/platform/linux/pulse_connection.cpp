/*
 * Runs one sound-server client on its own threaded mainloop and lends its shared context to short
 * pieces of work. A Session takes the mainloop lock for its whole life; its context() calls
 * connect(), which builds or reuses the shared context, waits under a timer for it to settle, and
 * hands the session a reference of its own. A failed connect is remembered, so later callers fail
 * at once during the reconnect pause. The query helpers start an operation whose callback sets a
 * done flag and signals the loop, and Session::finish waits for that flag, cancels the operation
 * if it is still running, and releases it. Streams carry this process's id, so that they can be
 * recognised as its own.
 */
#include "platform/linux/pulse_connection.h"

#include <unistd.h>

#include <cstdint>
#include <string>

#include "core/audio/audio_state.h"

namespace zivo {
namespace {

// pulse_stream_properties writes this key and pulse_stream_is_ours reads it back, so both must use
// the same one.
constexpr const char* kOwnProcessKey = PA_PROP_APPLICATION_PROCESS_ID;
std::string error_text_of(int code) { return platform_error_text(pa_strerror(code), static_cast<std::uint32_t>(code)); }

// Every state change wakes all waiters, so the loops in connect() and wait() look at the state
// again; a context that fails ends their wait.
void on_context_state(pa_context*, void* loop) { PulseConnection::signal(static_cast<pa_threaded_mainloop*>(loop)); }

// Lives on the waiter's stack and is reached from the timer callback, so the timer must be freed
// before the waiter returns.
struct TimeOut {
  pa_threaded_mainloop* loop;
  bool passed = false;
};

void on_time_out(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
  auto* time_out = static_cast<TimeOut*>(self);
  time_out->passed = true;
  PulseConnection::signal(time_out->loop);
}

// Settled means ready or failed; the states on the way to ready keep the wait going.
bool context_settled(pa_context* context) {
  const pa_context_state_t state = pa_context_get_state(context);
  return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
}

// Compared as text, e.g. pid 4321 becomes "4321".
std::string own_process_id() { return std::to_string(static_cast<long>(getpid())); }

}  // namespace

// If the thread cannot start, loop_ stays null and every connect() fails with PA_ERR_INTERNAL.
PulseConnection::PulseConnection(const char* client_name) : client_name_(client_name) {
  loop_ = pa_threaded_mainloop_new();
  if (loop_ != nullptr && pa_threaded_mainloop_start(loop_) < 0) {
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
  }
}

// The context is dropped under the lock because the mainloop thread may be running its callbacks;
// the loop is stopped only after unlocking.
PulseConnection::~PulseConnection() {
  if (loop_ == nullptr) return;
  pa_threaded_mainloop_lock(loop_);
  drop_context();
  pa_threaded_mainloop_unlock(loop_);
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

// Runs with the mainloop lock held, as every caller is a Session.
Result<pa_context*> PulseConnection::connect() {
  if (loop_ == nullptr) return fail(error_text_of(PA_ERR_INTERNAL));
  const auto now = std::chrono::steady_clock::now();
  if (context_ == nullptr || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
    // E.g. a failure at time t makes a call at t+1.5s fail at once with the same text, while a
    // call at t+2.5s tries again.
    if (!last_error_.empty() && now - failed_at_ < kPulseReconnectPause) return fail(last_error_);
    drop_context();
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Zivo");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "zivo");
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), client_name_.c_str(), properties);
    pa_proplist_free(properties);
    if (context_ == nullptr) return connect_failed(now, PA_ERR_INTERNAL);
    // The loop is the callback's data, so every state change signals waiters.
    pa_context_set_state_callback(context_, on_context_state, loop_);
    // Never start a sound server for the user: with none running there is simply no audio.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      return connect_failed(now, pa_context_errno(context_));
    }
  }
  // Connecting, perhaps for another caller that is waiting too: wait for it to settle.
  pa_context* context = pa_context_ref(context_);
  TimeOut time_out{loop_};
  pa_time_event* timer = pa_context_rttime_new(
      context, pa_rtclock_now() + std::chrono::duration_cast<std::chrono::microseconds>(kPulseTimeout).count(),
      on_time_out, &time_out);
  while (!context_settled(context) && !time_out.passed) pa_threaded_mainloop_wait(loop_);
  if (timer != nullptr) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
  // When ready, the reference taken above goes to the caller; otherwise it is released before the
  // shared context is dropped.
  if (pa_context_get_state(context) == PA_CONTEXT_READY) {
    last_error_.clear();
    return context;
  }
  // A time-out wins over the context's own error code.
  const int code = time_out.passed ? PA_ERR_TIMEOUT : pa_context_errno(context);
  pa_context_unref(context);
  return connect_failed(now, code);
}

Result<pa_context*> PulseConnection::connect_failed(std::chrono::steady_clock::time_point now, int code) {
  failed_at_ = now;
  // A code of PA_OK would read as no error, so it becomes "connection refused".
  last_error_ = error_text_of(code != PA_OK ? code : PA_ERR_CONNECTIONREFUSED);
  drop_context();
  return fail(last_error_);
}

void PulseConnection::drop_context() {
  if (context_ == nullptr) return;
  // Sessions that still use it hold their own reference.
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
}

// Callbacks run under this same lock, so they touch a session's flags only while wait() has
// released it.
PulseConnection::Session::Session(PulseConnection& connection) : connection_(connection) {
  if (connection_.loop_ != nullptr) pa_threaded_mainloop_lock(connection_.loop_);
}

// The reference is released before unlocking because it must be changed under the lock.
PulseConnection::Session::~Session() {
  if (context_ != nullptr) pa_context_unref(context_);
  if (connection_.loop_ != nullptr) pa_threaded_mainloop_unlock(connection_.loop_);
}

Result<pa_context*> PulseConnection::Session::context() {
  // A context that is no longer ready is replaced with a fresh reference from connect().
  if (context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY) return context_;
  auto connected = connection_.connect();
  if (!connected) return connected;
  if (context_ != nullptr) pa_context_unref(context_);
  context_ = connected.value();  // connect() hands over a reference
  return context_;
}

bool PulseConnection::Session::wait(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  // An already finished operation needs no timer.
  if (done()) return true;
  if (context_ == nullptr) return false;
  TimeOut time_out{connection_.loop_};
  pa_time_event* timer = pa_context_rttime_new(
      context_, pa_rtclock_now() + std::chrono::duration_cast<std::chrono::microseconds>(timeout).count(), on_time_out,
      &time_out);
  // Without a timer the wait would have no bound, so it gives up instead.
  if (timer == nullptr) return false;
  // A context that fails while we wait ends the wait too (its state callback signals).
  while (!done() && !time_out.passed && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
    pa_threaded_mainloop_wait(connection_.loop_);
  }
  // Freed before returning because the timer points at time_out on this stack.
  pa_threaded_mainloop_get_api(connection_.loop_)->time_free(timer);
  return done();
}

bool PulseConnection::Session::finish(pa_operation* op, const std::function<bool()>& done) {
  if (op == nullptr) return false;
  // Stops waiting when the callback set its flag or the operation itself is over.
  const bool finished = wait([&] { return done() || pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
  // A late answer must not reach callback data that is gone by then.
  if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
  pa_operation_unref(op);
  // An operation that ended without its callback setting the flag counts as unfinished.
  return finished && done();
}

int PulseConnection::Session::error_code() const {
  return context_ != nullptr ? pa_context_errno(context_) : PA_ERR_CONNECTIONREFUSED;
}

std::string PulseConnection::Session::error_text() const { return error_text_of(error_code()); }

Result<PulseServerNames> pulse_server_names(PulseConnection::Session& session) {
  auto context = session.context();
  if (!context) return fail(context.error());
  struct Query {
    PulseServerNames names;
    pa_threaded_mainloop* loop;
    bool done = false;
  } query{{}, session.loop()};
  pa_operation* op = pa_context_get_server_info(
      context.value(),
      [](pa_context*, const pa_server_info* info, void* self) {
        auto* q = static_cast<Query*>(self);
        if (info != nullptr) {
          // A null name leaves that field empty.
          if (info->default_sink_name != nullptr) q->names.default_sink = info->default_sink_name;
          if (info->default_source_name != nullptr) q->names.default_source = info->default_source_name;
        }
        q->done = true;
        PulseConnection::signal(q->loop);
      },
      &query);
  if (!session.finish(op, [&] { return query.done; })) return fail(session.error_text());
  return query.names;
}

Status pulse_run(PulseConnection::Session& session,
                 const std::function<pa_operation*(pa_context*, pa_context_success_cb_t, void*)>& start) {
  auto context = session.context();
  if (!context) return fail(context.error());
  struct Run {
    pa_threaded_mainloop* loop;
    bool done = false;
    bool success = false;
  } run{session.loop()};
  pa_operation* op = start(
      context.value(),
      [](pa_context*, int success, void* self) {
        auto* r = static_cast<Run*>(self);
        r->success = success != 0;
        r->done = true;
        PulseConnection::signal(r->loop);
      },
      &run);
  if (!session.finish(op, [&] { return run.done; })) {
    // No answer: the connection broke (its own error) or the server is stuck (a time-out).
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context.value()))) return fail(session.error_text());
    return fail(error_text_of(PA_ERR_TIMEOUT));
  }
  // The server answered with failure; the context's error code holds its reason.
  if (!run.success) return fail(session.error_text());
  return ok_status();
}

pa_proplist* pulse_stream_properties(const char* name) {
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, name);
  pa_proplist_sets(properties, kOwnProcessKey, own_process_id().c_str());
  return properties;
}

bool pulse_stream_is_ours(const pa_proplist* properties) {
  if (properties == nullptr) return false;
  const char* process = pa_proplist_gets(properties, kOwnProcessKey);
  return process != nullptr && own_process_id() == process;
}

}  // namespace zivo
