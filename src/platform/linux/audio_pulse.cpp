// The audio endpoints over PulseAudio (or PipeWire's pulse server): the default sink stands for
// the default output device, the default source for the microphone. A monitor source as the
// default source means there is no microphone, as on Windows, where loopback is no capture device.
#include <algorithm>
#include <atomic>
#include <optional>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "core/audio/audio_state.h"
#include "platform/linux/pulse_connection.h"
#include "ports/audio_endpoints.h"

namespace zivo {
namespace {

// The peak stream: one float a few times a second, measured by the server over each fragment.
constexpr std::uint32_t kPeakRate = 25;
// A peak older than this is from a stream that has stopped delivering (a suspended sink): none.
constexpr std::chrono::milliseconds kPeakFreshFor{500};

// What read_sink keeps of a sink: its name (the queried name if the server gives none), its
// per-channel volume, its mute flag and its monitor source name, which is empty when the server
// reports none. follow_peak records from that monitor.
struct SinkReading {
  std::string name;
  pa_cvolume volume{};
  bool muted = false;
  std::string monitor;
};

// The index is matched against source outputs in microphone_in_use. is_monitor is set when the
// source monitors a sink, and read_microphone then drops the whole reading.
struct SourceReading {
  std::uint32_t index = PA_INVALID_INDEX;
  bool muted = false;
  bool is_monitor = false;
};

// Each public method holds a PulseConnection::Session on connection_ for its whole run. peak_ and
// peak_at_ are also written by on_peak from the mainloop thread, which is why they are atomics.
class PulseAudioEndpoints : public AudioEndpoints {
 public:
  PulseAudioEndpoints() : connection_("Zivo audio endpoints") {}

  // Holds a session while the peak stream is dropped, as every other touch of peak_stream_ does.
  ~PulseAudioEndpoints() override {
    PulseConnection::Session session(connection_);
    drop_peak_stream();
  }

  // A part that cannot be read keeps AudioState's defaults. Without server names nothing is
  // filled. Without a sink the volume, mute and peak stay unset. Without a real microphone the mic
  // fields stay unset. Volume is the channel average over PA_VOLUME_NORM: channels 32768 and 65536
  // average 49152, giving 0.75, before unit_level.
  AudioState read_state() override {
    AudioState state;
    PulseConnection::Session session(connection_);
    auto names = pulse_server_names(session);
    if (!names) return state;
    if (auto sink = read_sink(session, names.value().default_sink)) {
      const pa_volume_t average = pa_cvolume_avg(&sink->volume);
      state.master_volume = unit_level(static_cast<double>(average) / PA_VOLUME_NORM, kUnreadableVolume);
      state.master_muted = sink->muted;
      // The peak is read right after follow_peak. So on a new default sink it is 0, because
      // drop_peak_stream resets it and the new stream has not delivered yet.
      follow_peak(session, sink->monitor);
      state.output_peak = unit_level(fresh_peak(), 0.0f);
    }
    if (auto source = read_microphone(session, names.value().default_source)) {
      state.mic_muted = source->muted;
      state.mic_in_use = microphone_in_use(session, source->index);
    }
    return state;
  }

  // The balance is kept by scaling each channel. Example: channels 40000 and 20000 average 30000,
  // and level 0.5 gives a target of 32768. The channels become 43691 and 21845, still 2:1 with an
  // average of 32768.
  Status set_volume(float level) override {
    PulseConnection::Session session(connection_);
    auto names = pulse_server_names(session);
    if (!names) return fail(names.error());
    auto sink = read_sink(session, names.value().default_sink);
    if (!sink) return fail(no_entity("No default output device"));
    const auto target = static_cast<double>(level) * PA_VOLUME_NORM;
    pa_cvolume volume = sink->volume;
    const pa_volume_t average = pa_cvolume_avg(&volume);
    // Keep the balance: scale every channel so that their average is the level.
    for (std::uint8_t c = 0; c < volume.channels; ++c) {
      // With an average of 0 the ratio is undefined, so every channel is set to the target itself.
      const double channel = average == 0 ? target : static_cast<double>(volume.values[c]) * target / average;
      // Adding 0.5 rounds to nearest before the cast truncates. The clamp keeps the value within 0
      // to PA_VOLUME_MAX.
      volume.values[c] = static_cast<pa_volume_t>(std::clamp(channel + 0.5, 0.0, static_cast<double>(PA_VOLUME_MAX)));
    }
    const std::string name = sink->name;
    return pulse_run(session, [&](pa_context* c, pa_context_success_cb_t done, void* data) {
      return pa_context_set_sink_volume_by_name(c, name.c_str(), &volume, done, data);
    });
  }

  // Fails with a no-entity error when the default source is empty, cannot be read, or is a
  // monitor.
  Result<bool> mic_muted() override {
    PulseConnection::Session session(connection_);
    auto names = pulse_server_names(session);
    if (!names) return fail(names.error());
    auto source = read_microphone(session, names.value().default_source);
    if (!source) return fail(no_entity("No default capture device"));
    return source->muted;
  }

  // Checks that the default source is a real microphone first, so a monitor default is never
  // muted.
  Status set_mic_muted(bool muted) override {
    PulseConnection::Session session(connection_);
    auto names = pulse_server_names(session);
    if (!names) return fail(names.error());
    const std::string source = names.value().default_source;
    if (!read_microphone(session, source)) return fail(no_entity("No default capture device"));
    return pulse_run(session, [&](pa_context* c, pa_context_success_cb_t done, void* data) {
      return pa_context_set_source_mute_by_name(c, source.c_str(), muted ? 1 : 0, done, data);
    });
  }

  // Sinks without a name are skipped. A device is marked default when its name equals the server's
  // default sink.
  std::vector<AudioOutputDevice> output_devices() override {
    std::vector<AudioOutputDevice> devices;
    PulseConnection::Session session(connection_);
    auto names = pulse_server_names(session);
    if (!names) return devices;
    const std::string default_sink = names.value().default_sink;
    const bool listed = pulse_query<pa_sink_info>(
        session,
        [](pa_context* c, pa_sink_info_cb_t cb, void* data) { return pa_context_get_sink_info_list(c, cb, data); },
        [&](const pa_sink_info& sink) {
          if (sink.name == nullptr) return;
          devices.push_back({sink.name, output_name_or_default(sink.description != nullptr ? sink.description : ""),
                             default_sink == sink.name});
        });
    // A failed list query discards any entries already gathered, so a failure reads like having no
    // server names: an empty list.
    if (!listed) devices.clear();
    return devices;
  }

  // id is passed to the server unchecked. A rejection is reported with the code the session
  // recorded.
  Status set_default_output(const std::string& id) override {
    PulseConnection::Session session(connection_);
    auto set = pulse_run(session, [&](pa_context* c, pa_context_success_cb_t done, void* data) {
      return pa_context_set_default_sink(c, id.c_str(), done, data);
    });
    if (!set) return fail(switch_failed_text(static_cast<std::uint32_t>(session.error_code())));
    // Streams follow the new default, as they do when Windows switches its default device. One
    // that cannot move (pinned by its player) stays where it is.
    std::vector<std::uint32_t> streams;
    // The result of the list query and of each move is ignored. Once the default is set, the call
    // returns ok even if no stream moved.
    pulse_query<pa_sink_input_info>(
        session,
        [](pa_context* c, pa_sink_input_info_cb_t cb, void* data) { return pa_context_get_sink_input_info_list(c, cb, data); },
        [&](const pa_sink_input_info& input) { streams.push_back(input.index); });
    for (std::uint32_t stream : streams) {
      (void)pulse_run(session, [&](pa_context* c, pa_context_success_cb_t done, void* data) {
        return pa_context_move_sink_input_by_name(c, stream, id.c_str(), done, data);
      });
    }
    return ok_status();
  }

 private:
  // Gives "not found" messages the same code-bearing text that server errors get.
  static std::string no_entity(std::string_view message) {
    return platform_error_text(message, static_cast<std::uint32_t>(PA_ERR_NOENTITY));
  }

  // An empty name means there is no default sink, so no query is sent. A query that yields no sink
  // leaves the reading empty.
  std::optional<SinkReading> read_sink(PulseConnection::Session& session, const std::string& name) {
    if (name.empty()) return std::nullopt;
    std::optional<SinkReading> reading;
    pulse_query<pa_sink_info>(
        session,
        [&](pa_context* c, pa_sink_info_cb_t cb, void* data) { return pa_context_get_sink_info_by_name(c, name.c_str(), cb, data); },
        [&](const pa_sink_info& sink) {
          reading = SinkReading{sink.name != nullptr ? sink.name : name, sink.volume, sink.mute != 0,
                                sink.monitor_source_name != nullptr ? sink.monitor_source_name : ""};
        });
    return reading;
  }

  // The default source when it is a real microphone.
  std::optional<SourceReading> read_microphone(PulseConnection::Session& session, const std::string& name) {
    // An empty name means there is no default source.
    if (name.empty()) return std::nullopt;
    std::optional<SourceReading> reading;
    pulse_query<pa_source_info>(
        session,
        [&](pa_context* c, pa_source_info_cb_t cb, void* data) {
          return pa_context_get_source_info_by_name(c, name.c_str(), cb, data);
        },
        [&](const pa_source_info& source) {
          reading = SourceReading{source.index, source.mute != 0, source.monitor_of_sink != PA_INVALID_INDEX};
        });
    // A monitor as the default source counts as no microphone at all.
    if (reading && reading->is_monitor) return std::nullopt;
    return reading;
  }

  // Someone records from the microphone: a running (not corked) recording that is not Zivo's own.
  bool microphone_in_use(PulseConnection::Session& session, std::uint32_t source) {
    // Corked recordings are paused, so they do not count. Streams that pulse_stream_is_ours
    // recognises from their properties are also excluded.
    bool in_use = false;
    pulse_query<pa_source_output_info>(
        session,
        [](pa_context* c, pa_source_output_info_cb_t cb, void* data) {
          return pa_context_get_source_output_info_list(c, cb, data);
        },
        [&](const pa_source_output_info& output) {
          if (output.source == source && output.corked == 0 && !pulse_stream_is_ours(output.proplist)) in_use = true;
        });
    return in_use;
  }

  // Keeps a peak-detecting recording on the default sink's monitor; a new default sink gets a new one.
  void follow_peak(PulseConnection::Session& session, const std::string& monitor) {
    // The stream is reused only when it records the same monitor and its state is still good. A
    // failed or terminated stream is rebuilt even on the same monitor.
    if (peak_stream_ != nullptr && monitor == peak_monitor_ &&
        PA_STREAM_IS_GOOD(pa_stream_get_state(peak_stream_))) {
      return;
    }
    drop_peak_stream();
    // Without a monitor no stream exists, and fresh_peak then returns 0.
    if (monitor.empty()) return;
    auto context = session.context();
    if (!context) return;
    // Mono float samples at kPeakRate per second. With PEAK_DETECT each delivered value is the
    // server's peak over one fragment.
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, kPeakRate, 1};
    pa_proplist* properties = pulse_stream_properties("Zivo output level");
    peak_stream_ = pa_stream_new_with_proplist(context.value(), "Zivo output level", &format, nullptr, properties);
    pa_proplist_free(properties);
    if (peak_stream_ == nullptr) return;
    pa_stream_set_read_callback(peak_stream_, on_peak, this);
    // maxlength -1 leaves the size to the server. A fragsize of one float makes each fragment a
    // single peak value, and ADJUST_LATENCY asks the server to honour it. DONT_MOVE keeps the
    // stream on this monitor, since follow_peak replaces it instead. DONT_INHIBIT_AUTO_SUSPEND
    // lets the sink suspend, which is why peaks go stale.
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.fragsize = sizeof(float);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_PEAK_DETECT | PA_STREAM_ADJUST_LATENCY |
                                                      PA_STREAM_DONT_MOVE | PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND);
    // On a failed connect peak_monitor_ stays empty, so the next read_state tries again.
    if (pa_stream_connect_record(peak_stream_, monitor.c_str(), &buffer, flags) < 0) {
      drop_peak_stream();
      return;
    }
    peak_monitor_ = monitor;
  }

  // Runs on the mainloop thread and drains every readable fragment. Each fragment stores its
  // maximum, so the last one wins. A null data pointer marks a hole and stores 0. Each peek is
  // matched by a drop.
  static void on_peak(pa_stream* stream, std::size_t, void* self) {
    auto* endpoints = static_cast<PulseAudioEndpoints*>(self);
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
      float peak = 0.0f;
      if (data != nullptr) {
        const auto* values = static_cast<const float*>(data);
        for (std::size_t i = 0; i < bytes / sizeof(float); ++i) peak = std::max(peak, values[i]);
      }
      endpoints->peak_.store(peak);
      // The timestamp is stored as a raw steady_clock count so that it fits in an atomic.
      endpoints->peak_at_.store(std::chrono::steady_clock::now().time_since_epoch().count());
      pa_stream_drop(stream);
    }
  }

  // Example: a peak stored 600 ms ago exceeds kPeakFreshFor and reads as 0. An initial peak_at_ of
  // 0 is the clock's epoch, so it is always stale.
  double fresh_peak() const {
    const auto at = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(peak_at_.load()));
    if (peak_stream_ == nullptr || std::chrono::steady_clock::now() - at > kPeakFreshFor) return 0.0;
    return peak_.load();
  }

  // The read callback is cleared before disconnecting, so on_peak no longer runs for this stream.
  void drop_peak_stream() {
    if (peak_stream_ == nullptr) return;
    pa_stream_set_read_callback(peak_stream_, nullptr, nullptr);
    pa_stream_disconnect(peak_stream_);
    pa_stream_unref(peak_stream_);
    peak_stream_ = nullptr;
    peak_monitor_.clear();
    peak_.store(0.0f);
  }

  // Under the mainloop lock.
  pa_stream* peak_stream_ = nullptr;
  // The monitor the current peak stream records. It is empty when there is no stream.
  std::string peak_monitor_;
  // Written by on_peak, read by fresh_peak, reset by drop_peak_stream.
  std::atomic<float> peak_{0.0f};
  std::atomic<std::chrono::steady_clock::rep> peak_at_{0};
  // Last, so it goes first: its mainloop thread stops before the members its callbacks use.
  PulseConnection connection_;
};

}  // namespace

// The platform's AudioEndpoints factory on Linux.
std::unique_ptr<AudioEndpoints> make_system_audio_endpoints() { return std::make_unique<PulseAudioEndpoints>(); }

}  // namespace zivo
