// Loopback capture on PulseAudio: a recording of the default sink's monitor, which carries exactly
// what the sink plays. The server pushes small fragments into the stream's queue on the mainloop
// thread; drain() takes whatever has queued up since the last call without waiting.
#include <atomic>
#include <string>

#include "platform/linux/loopback_pulse.h"
#include "platform/linux/pulse_connection.h"

namespace zivo {
namespace {

constexpr int kCaptureRate = 48000;
// About 21 ms per fragment: fresh enough for a 64 ms poll, few enough wake-ups to stay cheap.
constexpr std::uint32_t kFragmentFrames = 1024;
// What may queue up between polls before the server drops the oldest: a quarter of a second.
constexpr std::uint32_t kQueueFrames = kCaptureRate / 4;

class PulseLoopbackCapture : public LoopbackCapture {
 public:
  explicit PulseLoopbackCapture(std::string fixed_sink) : fixed_sink_(std::move(fixed_sink)), connection_("Zivo spectrum") {}
  ~PulseLoopbackCapture() override { close(); }

  Result<CaptureFormat> open() override {
    close();
    PulseConnection::Session session(connection_);
    auto names = pulse_server_names(session);
    if (!names) return fail(names.error());
    sink_ = fixed_sink_.empty() ? names.value().default_sink : fixed_sink_;
    std::string monitor;
    std::uint8_t channels = 0;
    pulse_query<pa_sink_info>(
        session,
        [&](pa_context* c, pa_sink_info_cb_t cb, void* data) {
          return pa_context_get_sink_info_by_name(c, sink_.c_str(), cb, data);
        },
        [&](const pa_sink_info& sink) {
          if (sink.monitor_source_name != nullptr) monitor = sink.monitor_source_name;
          channels = sink.sample_spec.channels;
        });
    if (monitor.empty() || channels == 0) return fail("No default output device");

    auto context = session.context();
    if (!context) return fail(context.error());
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, kCaptureRate, channels};
    frame_bytes_ = pa_frame_size(&format);
    pa_proplist* properties = pulse_stream_properties("Zivo spectrum");
    stream_ = pa_stream_new_with_proplist(context.value(), "Zivo spectrum", &format, nullptr, properties);
    pa_proplist_free(properties);
    if (stream_ == nullptr) return fail(session.error_text());
    pa_stream_set_state_callback(stream_, on_stream_state, session.loop());
    pa_buffer_attr buffer{};
    buffer.maxlength = kQueueFrames * frame_bytes_;
    buffer.fragsize = kFragmentFrames * frame_bytes_;
    // A new default sink is noticed and answered by re-opening, so the stream must not wander.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE | PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND);
    if (pa_stream_connect_record(stream_, monitor.c_str(), &buffer, flags) < 0 ||
        !session.wait([&] { return pa_stream_get_state(stream_) != PA_STREAM_CREATING; }) ||
        pa_stream_get_state(stream_) != PA_STREAM_READY) {
      const std::string error = session.error_text();
      drop_stream();
      return fail(error);
    }
    if (fixed_sink_.empty()) watch_default_sink(context.value());
    return CaptureFormat{channels, kCaptureRate, SampleKind::kFloat32};
  }

  Status drain(const std::function<void(const CapturePacket&)>& take) override {
    PulseConnection::Session session(connection_);
    if (stream_ == nullptr || pa_stream_get_state(stream_) != PA_STREAM_READY) return fail("Capture stream ended");
    if (sink_changed_.load()) return fail("Default output changed");
    while (pa_stream_readable_size(stream_) > 0) {
      const void* data = nullptr;
      std::size_t bytes = 0;
      if (pa_stream_peek(stream_, &data, &bytes) < 0) return fail(session.error_text());
      if (bytes == 0) break;
      // A hole (no data, only a length) is silence the server skipped.
      take(CapturePacket{data, bytes / frame_bytes_, data == nullptr});
      pa_stream_drop(stream_);
    }
    return ok_status();
  }

  void close() override {
    PulseConnection::Session session(connection_);
    drop_stream();
  }

 private:
  static void on_stream_state(pa_stream*, void* loop) { PulseConnection::signal(static_cast<pa_threaded_mainloop*>(loop)); }

  // Server events arrive on the mainloop thread; each asks for the default sink and compares.
  void watch_default_sink(pa_context* context) {
    sink_changed_.store(false);
    pa_context_set_subscribe_callback(context, on_server_event, this);
    pa_operation* op = pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr);
    if (op != nullptr) pa_operation_unref(op);
  }

  static void on_server_event(pa_context* context, pa_subscription_event_type_t, std::uint32_t, void* self) {
    pa_operation* op = pa_context_get_server_info(context, on_server_info, self);
    if (op != nullptr) pa_operation_unref(op);
  }

  static void on_server_info(pa_context*, const pa_server_info* info, void* self) {
    auto* capture = static_cast<PulseLoopbackCapture*>(self);
    if (info == nullptr || capture->stream_ == nullptr) return;
    const std::string now = info->default_sink_name != nullptr ? info->default_sink_name : "";
    if (now != capture->sink_) capture->sink_changed_.store(true);
  }

  void drop_stream() {
    if (stream_ == nullptr) return;
    if (pa_context* context = pa_stream_get_context(stream_)) {
      pa_context_set_subscribe_callback(context, nullptr, nullptr);
      pa_operation* op = pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_NULL, nullptr, nullptr);
      if (op != nullptr) pa_operation_unref(op);
    }
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }

  const std::string fixed_sink_;  // empty: follow the default sink
  // Under the mainloop lock.
  pa_stream* stream_ = nullptr;
  std::string sink_;
  std::size_t frame_bytes_ = sizeof(float);
  std::atomic<bool> sink_changed_{false};
  // Last, so it goes first: its mainloop thread stops before the members its callbacks use.
  PulseConnection connection_;
};

}  // namespace

std::unique_ptr<LoopbackCapture> make_pulse_loopback_capture(std::string sink) {
  return std::make_unique<PulseLoopbackCapture>(std::move(sink));
}

std::unique_ptr<LoopbackCapture> make_system_loopback_capture() { return make_pulse_loopback_capture({}); }

}  // namespace zivo
