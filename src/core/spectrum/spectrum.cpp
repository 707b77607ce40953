/*
 * Turns captured audio into per-band levels. write_packet mixes each frame to mono into a
 * 256-sample ring. When analysis_due allows, analyse windows the ring oldest first, runs an
 * in-place FFT from tables built once, sums bins into bands and scales them by a reference that
 * follows loudness. open_analyser must run first to set the format and reset the state. The quiet
 * flag it starts set turns silence into at most one default frame and, through spectrum_sleep_ms,
 * a slower poll.
 */
#include "core/spectrum/spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace zivo {
namespace {

constexpr int kLog2Size = 8;
// The bit reversal and the stage loop assume exactly 256 points, and a uint8_t holds every
// reversed index.
static_assert(1 << kLog2Size == kSpectrumSize);
// A full-scale sine's bin magnitude after the Hann window is about N/4; dividing by N/2 puts a
// loud tone near 0.5.
constexpr float kMagnitudeScale = 1.0f / (kSpectrumSize / 2);

struct TransformTables {
  std::array<float, kSpectrumSize> window{};
  std::array<std::uint8_t, kSpectrumSize> reversed{};
  std::array<float, kSpectrumSize / 2> cos{};
  std::array<float, kSpectrumSize / 2> sin{};  // of the negative angle
};

TransformTables make_tables() {
  TransformTables t;
  const double pi = std::numbers::pi;
  for (int i = 0; i < kSpectrumSize; ++i) {
    // Hann over 255 intervals: both ends of the window are zero.
    t.window[i] = static_cast<float>(0.5 * (1.0 - std::cos(2.0 * pi * i / (kSpectrumSize - 1))));
    // Reverses the 8 index bits: 1 becomes 128 and 3 becomes 192, the order the in-place transform
    // needs.
    int r = 0;
    for (int bit = 0; bit < kLog2Size; ++bit) r |= ((i >> bit) & 1) << (kLog2Size - 1 - bit);
    t.reversed[i] = static_cast<std::uint8_t>(r);
  }
  // Only 128 twiddles are needed, since a butterfly uses only angles below pi.
  for (int k = 0; k < kSpectrumSize / 2; ++k) {
    const double angle = -2.0 * pi * k / kSpectrumSize;
    t.cos[k] = static_cast<float>(std::cos(angle));
    t.sin[k] = static_cast<float>(std::sin(angle));
  }
  return t;
}

const TransformTables& tables() {
  // Built on first use; a static local is initialised once, even when several threads call.
  static const TransformTables t = make_tables();
  return t;
}

// Radix-2 decimation in time over bit-reversed input.
void transform(std::array<float, kSpectrumSize>& re, std::array<float, kSpectrumSize>& im) {
  const TransformTables& t = tables();
  for (int size = 2; size <= kSpectrumSize; size *= 2) {
    const int half = size / 2;
    // A stage of span size uses every step-th twiddle: size 2 uses only index 0, and size 256 uses
    // all 128.
    const int step = kSpectrumSize / size;
    for (int start = 0; start < kSpectrumSize; start += size) {
      for (int k = 0; k < half; ++k) {
        const float wr = t.cos[k * step];
        const float wi = t.sin[k * step];
        const int a = start + k;
        const int b = a + half;
        // tr and ti are w times the lower element. b must be rewritten from the old a before a
        // itself is updated.
        const float tr = wr * re[b] - wi * im[b];
        const float ti = wr * im[b] + wi * re[b];
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] += tr;
        im[a] += ti;
      }
    }
  }
}

void push(AnalyserState& state, float sample) {
  state.ring[state.write_index] = sample;
  // After a push, write_index points at the oldest sample, which analyse relies on.
  state.write_index = (state.write_index + 1) % kSpectrumSize;
}

template <class Sample>
Sample read_sample(const unsigned char* at) {
  Sample value;
  // memcpy reads a sample at any alignment without breaking aliasing rules.
  std::memcpy(&value, at, sizeof value);
  return value;
}

std::optional<SpectrumFrame> enter_quiet(AnalyserState& state, SpectrumTime now) {
  state.quiet_since = now;
  // Lowers the reference on entering quiet, so later sound is scaled against a smaller value, but
  // never below kQuietReferenceFloor.
  state.reference = std::max(kQuietReferenceDecay * state.reference, kQuietReferenceFloor);
  state.quiet = true;
  return SpectrumFrame{};
}

}  // namespace

SampleKind sample_kind_of(std::uint16_t format_tag, std::uint16_t bits_per_sample) {
  if (format_tag == kWaveFormatIeeeFloat) return SampleKind::kFloat32;
  // Extensible with 32 bits is taken as float. Any other tag with 16 bits is read as int16, and
  // the rest, such as 24-bit PCM, are unsupported.
  if (format_tag == kWaveFormatExtensible && bits_per_sample == 32) return SampleKind::kFloat32;
  if (bits_per_sample == 16) return SampleKind::kInt16;
  return SampleKind::kUnsupported;
}

BinRange band_bins(const SpectrumBand& band, int sample_rate) {
  // At 48000 Hz each bin is 187.5 Hz wide, so a 60 to 250 Hz band gives first floor(0.32) = 0,
  // raised to 1, and last ceil(1.33) = 2. Bin 0, the constant part, is always skipped.
  const double width = static_cast<double>(std::max(sample_rate, kSpectrumMinSampleRate)) / kSpectrumSize;
  int first = static_cast<int>(std::floor(band.low_hz / width));
  if (first == 0) first = 1;
  first = std::min(first, kSpectrumLastBin);
  int last = static_cast<int>(std::min<double>(std::ceil(band.high_hz / width), kSpectrumLastBin));
  // Keeps a narrow band at least one bin wide.
  last = std::max(last, first);
  return BinRange{first, last};
}

void open_analyser(AnalyserState& state, const CaptureFormat& format, SpectrumTime now) {
  state.ring.fill(0.0f);
  state.write_index = 0;
  state.format = format;
  state.reference = kStartReference;
  // Starting quiet means an analysis without data returns nothing rather than a default frame.
  state.quiet = true;
  state.quiet_since = now;
  state.last_analysis = now;
  state.data_arrived = false;
}

void write_packet(AnalyserState& state, const void* data, std::size_t frames, bool silent) {
  if (silent) {
    // Silent packets push zeros without setting data_arrived, so a run of only silent packets
    // leads analyse into the quiet state.
    for (std::size_t i = 0; i < std::min<std::size_t>(frames, kSpectrumSize); ++i) push(state, 0.0f);
    return;
  }
  const int channels = state.format.channels;
  if (data == nullptr || channels <= 0 || state.format.kind == SampleKind::kUnsupported) return;
  const auto* bytes = static_cast<const unsigned char*>(data);
  const bool is_float = state.format.kind == SampleKind::kFloat32;
  const std::size_t sample_bytes = is_float ? sizeof(float) : sizeof(std::int16_t);
  const std::size_t frame_bytes = sample_bytes * static_cast<std::size_t>(channels);
  // Only the last 256 frames can stay in the ring.
  const std::size_t skip = frames > kSpectrumSize ? frames - kSpectrumSize : 0;
  for (std::size_t f = skip; f < frames; ++f) {
    const unsigned char* frame = bytes + f * frame_bytes;
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c) {
      const unsigned char* at = frame + static_cast<std::size_t>(c) * sample_bytes;
      // int16 samples are scaled by 1/32768 into the range from -1 to just under 1; float samples
      // are used as stored.
      sum += is_float ? read_sample<float>(at) : static_cast<float>(read_sample<std::int16_t>(at)) / 32768.0f;
    }
    const float mono = sum / static_cast<float>(channels);
    // A broken source must not poison the ring (and with it every later frame).
    push(state, std::isfinite(mono) ? mono : 0.0f);
  }
  if (frames > 0) state.data_arrived = true;
}

bool analysis_due(const AnalyserState& state, SpectrumTime now) {
  return now - state.last_analysis >= std::chrono::milliseconds(kSpectrumMinGapMs);
}

std::optional<SpectrumFrame> analyse(AnalyserState& state, SpectrumTime now) {
  // Recorded even when nothing is analysed, so polls without data are still spaced out.
  state.last_analysis = now;
  if (!state.data_arrived) {
    if (!state.quiet) return enter_quiet(state, now);
    return std::nullopt;
  }
  state.data_arrived = false;

  const TransformTables& t = tables();
  std::array<float, kSpectrumSize> re;
  std::array<float, kSpectrumSize> im{};
  for (int i = 0; i < kSpectrumSize; ++i) {
    // Starting at write_index reads the ring oldest first, and storing at the reversed index
    // prepares the input for transform.
    const float sample = state.ring[(state.write_index + i) % kSpectrumSize];
    re[t.reversed[i]] = sample * t.window[i];
  }
  transform(re, im);
  std::array<float, kSpectrumLastBin + 1> magnitude;
  // band_bins never reaches past kSpectrumLastBin, so higher bins are not computed.
  for (int k = 0; k <= kSpectrumLastBin; ++k) magnitude[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]) * kMagnitudeScale;

  std::array<double, kBandCount> value{};
  double loudest = 0.0;
  for (int b = 0; b < kBandCount; ++b) {
    const BinRange bins = band_bins(kSpectrumBands[b], state.format.sample_rate);
    double peak = 0.0;
    double energy = 0.0;
    for (int k = bins.first; k <= bins.last; ++k) {
      peak = std::max<double>(peak, magnitude[k]);
      energy += static_cast<double>(magnitude[k]) * magnitude[k];
    }
    const double rms = std::sqrt(energy / (bins.last - bins.first + 1));
    // Each band blends its peak and RMS by kPeakWeight and then applies its gain.
    value[b] = kSpectrumBands[b].gain * (kPeakWeight * peak + (1.0 - kPeakWeight) * rms);
    loudest = std::max(loudest, value[b]);
  }
  // A frame below kSilenceLevel gives one default frame on entering quiet and nothing while quiet
  // lasts.
  if (loudest < kSilenceLevel) {
    if (!state.quiet) return enter_quiet(state, now);
    return std::nullopt;
  }
  double& r = state.reference;
  // A louder frame pulls r a kReferenceAttack fraction of the way up. Otherwise r decays by
  // kReferenceDecay, but not below kReferenceFloor.
  r = loudest > r ? (1.0 - kReferenceAttack) * r + kReferenceAttack * loudest : std::max(kReferenceDecay * r, kReferenceFloor);
  SpectrumFrame frame;
  // A band at or above the reference maps to 1 before the exponent is applied, so outputs stay
  // between 0 and 1.
  for (int b = 0; b < kBandCount; ++b) frame[b] = static_cast<float>(std::pow(std::clamp(value[b] / r, 0.0, 1.0), kOutputExponent));
  state.quiet = false;
  return frame;
}

int spectrum_sleep_ms(const AnalyserState& state, SpectrumTime now) {
  // Polls more slowly only after quiet has lasted longer than kSpectrumQuietSlowAfterMs.
  if (state.quiet && now - state.quiet_since > std::chrono::milliseconds(kSpectrumQuietSlowAfterMs)) {
    return kSpectrumQuietPollMs;
  }
  return kSpectrumPollMs;
}

}  // namespace zivo
