#pragma once
// The live bars' analyser: a ring of the last 256 mono samples of whatever the default output
// plays, folded by a windowed 256-point transform into six band levels between 0 and 1, with an
// automatic gain so quiet music still moves the bars. Pure: samples, the capture format, the
// analyser's state and the clock come in; the frame to send (if any) comes out.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zivo {

using SpectrumClock = std::chrono::steady_clock;
using SpectrumTime = SpectrumClock::time_point;

inline constexpr int kSpectrumSize = 256;  // samples per transform, and the ring's length
inline constexpr int kSpectrumLastBin = kSpectrumSize / 2 - 1;
inline constexpr int kBandCount = 6;

struct SpectrumBand {
  double low_hz;
  double high_hz;
  double gain;  // music has less energy up high: the upper bands are lifted to move alike
};

inline constexpr std::array<SpectrumBand, kBandCount> kSpectrumBands{{
    {35, 140, 0.95},
    {140, 320, 1.05},
    {320, 750, 1.15},
    {750, 1800, 1.25},
    {1800, 4200, 1.45},
    {4200, 12000, 1.65},
}};

// A band's value: gain x (kPeakWeight x peak + (1 - kPeakWeight) x RMS) over its bins; the peak
// keeps a pure tone visible, the RMS keeps a broad band from flickering.
inline constexpr double kPeakWeight = 0.45;

// Automatic gain: every band is shown relative to a reference level that jumps most of the way up
// to a louder frame and sinks 1.5 % per analysis otherwise, so quiet music scales up within seconds.
inline constexpr double kStartReference = 0.08;
inline constexpr double kReferenceAttack = 0.55;
inline constexpr double kReferenceDecay = 0.985;
inline constexpr double kReferenceFloor = 0.045;
inline constexpr double kQuietReferenceDecay = 0.92;
inline constexpr double kQuietReferenceFloor = 0.06;
// Below this loudest band value nothing audible plays.
inline constexpr double kSilenceLevel = 0.0015;
// Lifts the middle of the range so the bars look lively at moderate levels.
inline constexpr double kOutputExponent = 0.82;

// Pacing: a poll every 64 ms and at most one analysis per 80 ms is about 8 frames a second.
inline constexpr int kSpectrumPollMs = 64;
inline constexpr int kSpectrumQuietPollMs = 300;
inline constexpr int kSpectrumQuietSlowAfterMs = 1500;
inline constexpr int kSpectrumAsleepPollMs = 400;
inline constexpr int kSpectrumMinGapMs = 80;
inline constexpr int kSpectrumRetryMs = 2000;
// Below 8 kHz the bin width is taken as 31.25 Hz.
inline constexpr int kSpectrumMinSampleRate = 8000;

enum class SampleKind { kFloat32, kInt16, kUnsupported };

struct CaptureFormat {
  int channels = 2;
  int sample_rate = 48000;
  SampleKind kind = SampleKind::kFloat32;
  bool operator==(const CaptureFormat&) const = default;
};

// The Windows mix format's tag and sample width as a sample kind: IEEE float is float, extensible
// is float at 32 bits, 16 bits is integer whatever the tag, anything else is not analysed.
inline constexpr std::uint16_t kWaveFormatIeeeFloat = 3;
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;
SampleKind sample_kind_of(std::uint16_t format_tag, std::uint16_t bits_per_sample);

// Inclusive transform bins of a band at a sample rate: first at least 1, last at most 127.
struct BinRange {
  int first = 1;
  int last = 1;
  bool operator==(const BinRange&) const = default;
};
BinRange band_bins(const SpectrumBand& band, int sample_rate);

using SpectrumFrame = std::array<float, kBandCount>;

struct AnalyserState {
  std::array<float, kSpectrumSize> ring{};
  int write_index = 0;  // the oldest sample, where the next one goes
  CaptureFormat format;
  double reference = kStartReference;
  bool quiet = true;
  SpectrumTime quiet_since{};
  SpectrumTime last_analysis{};
  bool data_arrived = false;  // since the last analysis
};

// A capture has been (re)opened: clear the ring, restart the gain, start quiet.
void open_analyser(AnalyserState& state, const CaptureFormat& format, SpectrumTime now);

// One captured packet of `frames` interleaved frames in the capture format; each frame goes into
// the ring as the average of its channels. A `silent` packet (`data` unused) writes zeros and does
// not count as sample data.
void write_packet(AnalyserState& state, const void* data, std::size_t frames, bool silent);

bool analysis_due(const AnalyserState& state, SpectrumTime now);

// One analysis at `now`: six levels while sound plays, six zeros once when it goes quiet, else
// nothing. Allocates nothing.
std::optional<SpectrumFrame> analyse(AnalyserState& state, SpectrumTime now);

// How long to sleep before the next poll while awake.
int spectrum_sleep_ms(const AnalyserState& state, SpectrumTime now);

}  // namespace zivo
