// The analyser against known signals, its gain and quiet rules and its pacing; and the spectrum
// thread's tick over a stand-in capture.
#include "core/spectrum/spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <numbers>
#include <vector>

#include "../support/recording_shell.h"
#include "app/spectrum/spectrum_watcher.h"
#include "core/state/state.h"

namespace zivo {
namespace {

using namespace std::chrono_literals;

// Interleaved stereo float32 frames of a sine (both channels alike).
std::vector<float> tone(double hz, double amplitude, int rate, int frames, double phase = 0.0, int channels = 2) {
  // All channels get the same sample value for a frame, so averaging channels leaves the sine
  // unchanged.
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(frames * channels));
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate + phase));
    for (int c = 0; c < channels; ++c) out.push_back(v);
  }
  return out;
}

int loudest_band(const SpectrumFrame& frame) {
  // Gives the index of the highest level; on a tie, the lowest such index.
  return static_cast<int>(std::max_element(frame.begin(), frame.end()) - frame.begin());
}

// The frame an analyser makes of 256 frames of this signal right after opening.
std::optional<SpectrumFrame> analysed(const std::vector<float>& samples, const CaptureFormat& format) {
  AnalyserState state;
  const SpectrumTime t0{};
  open_analyser(state, format, t0);
  write_packet(state, samples.data(), samples.size() / static_cast<std::size_t>(format.channels), false);
  // 100 ms is past the 80 ms minimum gap since opening, so one analysis runs over exactly the
  // samples just written.
  return analyse(state, t0 + 100ms);
}

TEST(SpectrumBands, BinEdgesFollowTheSampleRate) {
  // The bin width is rate / 256: 48000 gives 187.5 Hz, and 8000 gives 31.25 Hz.
  EXPECT_EQ(band_bins(kSpectrumBands[0], 48000), (BinRange{1, 1}));  // floor(35 / 187.5) = 0, raised to 1
  EXPECT_EQ(band_bins(kSpectrumBands[5], 48000), (BinRange{22, 64}));
  EXPECT_EQ(band_bins(kSpectrumBands[3], 44100), (BinRange{4, 11}));
  // At 8 kHz and below the bin width is 31.25 Hz and band 5 stops at bin 127.
  EXPECT_EQ(band_bins(kSpectrumBands[5], 8000), (BinRange{127, 127}));  // floor(4200 / 31.25) = 134, capped
  EXPECT_EQ(band_bins(kSpectrumBands[0], 4000), band_bins(kSpectrumBands[0], 8000));
  EXPECT_EQ(band_bins(kSpectrumBands[0], 8000), (BinRange{1, 5}));
}

// 32-bit float and extensible formats read as float, and 16-bit PCM or extensible as int16. Every
// 24-bit format, and 32-bit PCM, is unsupported.
TEST(SpectrumFormat, MixFormatsMapToSampleKinds) {
  struct Case {
    std::uint16_t tag, bits;
    SampleKind kind;
  };
  const Case cases[] = {
      {kWaveFormatIeeeFloat, 32, SampleKind::kFloat32}, {kWaveFormatExtensible, 32, SampleKind::kFloat32},
      {kWaveFormatExtensible, 16, SampleKind::kInt16},  {1 /* PCM */, 16, SampleKind::kInt16},
      {1, 24, SampleKind::kUnsupported},                {kWaveFormatExtensible, 24, SampleKind::kUnsupported},
      {1, 32, SampleKind::kUnsupported},
  };
  for (const auto& c : cases) EXPECT_EQ(sample_kind_of(c.tag, c.bits), c.kind) << c.tag << "/" << c.bits;
}

TEST(SpectrumAnalysis, ToneSitsInItsBandAtAnyPhaseAndCommonRates) {
  // Faint enough to stay under the starting reference, so no band is clipped at 1.
  struct Case {
    double hz;
    int band;
  };
  // Several phases make sure leakage between bins never moves the peak to a neighbouring band at
  // either rate.
  const Case cases[] = {{60, 0}, {100, 0}, {500, 2}, {1000, 3}, {3000, 4}, {8000, 5}, {11000, 5}};
  for (int rate : {44100, 48000}) {
    for (const auto& c : cases) {
      for (double phase : {0.0, 0.7, 1.9, 3.1, 4.4}) {
        const auto frame = analysed(tone(c.hz, 0.05, rate, 256, phase), {2, rate, SampleKind::kFloat32});
        ASSERT_TRUE(frame);
        EXPECT_EQ(loudest_band(*frame), c.band) << c.hz << " Hz at " << rate << " phase " << phase;
      }
    }
  }
}

TEST(SpectrumAnalysis, LevelsStayWithinZeroAndOneAndTheLoudestBandIsFull) {
  // A full-scale 1000 Hz tone saturates band 3, yet every band stays within 0 and 1.
  const auto frame = analysed(tone(1000, 1.0, 48000, 256), {2, 48000, SampleKind::kFloat32});
  ASSERT_TRUE(frame);
  for (float level : *frame) {
    EXPECT_GE(level, 0.0f);
    EXPECT_LE(level, 1.0f);
  }
  // A loud first frame lifts the reference only part of the way: the band is clamped at 1.
  EXPECT_EQ((*frame)[3], 1.0f);
}

TEST(SpectrumAnalysis, SixteenBitSamplesReadLikeTheirFloatValues) {
  const auto floats = tone(3000, 0.25, 48000, 256);
  std::vector<std::int16_t> ints;
  // Scaling by 32768 matches the factor the int16 path must divide by, so both analysers see the
  // same values to within rounding.
  for (float v : floats) ints.push_back(static_cast<std::int16_t>(std::lround(v * 32768.0f)));
  AnalyserState a, b;
  open_analyser(a, {2, 48000, SampleKind::kFloat32}, {});
  open_analyser(b, {2, 48000, SampleKind::kInt16}, {});
  write_packet(a, floats.data(), 256, false);
  write_packet(b, ints.data(), 256, false);
  const auto fa = analyse(a, SpectrumTime{} + 100ms);
  const auto fb = analyse(b, SpectrumTime{} + 100ms);
  ASSERT_TRUE(fa && fb);
  for (int i = 0; i < kBandCount; ++i) EXPECT_NEAR((*fa)[i], (*fb)[i], 1e-3) << i;
}

TEST(SpectrumAnalysis, ChannelsAreAveragedAndBrokenSamplesCountAsSilence) {
  // Left and right in opposite phase cancel out: nothing audible.
  std::vector<float> opposite;
  for (float v : tone(1000, 0.5, 48000, 256, 0.0, 1)) {
    opposite.push_back(v);
    opposite.push_back(-v);
  }
  // The channels are averaged before analysis, so opposite phases sum to zero and no frame is
  // produced.
  EXPECT_FALSE(analysed(opposite, {2, 48000, SampleKind::kFloat32}));

  auto broken = tone(1000, 0.5, 48000, 256, 0.0, 1);
  // Every third sample is NaN; those read as silence, and no level comes out NaN or infinite.
  for (std::size_t i = 0; i < broken.size(); i += 3) broken[i] = std::nanf("");
  const auto frame = analysed(broken, {1, 48000, SampleKind::kFloat32});
  ASSERT_TRUE(frame);
  for (float level : *frame) EXPECT_TRUE(std::isfinite(level));
}

TEST(SpectrumAnalysis, AnUnsupportedFormatIsDrainedButNeverAnalysed) {
  const auto samples = tone(1000, 0.5, 48000, 256);
  AnalyserState state;
  open_analyser(state, {2, 48000, SampleKind::kUnsupported}, {});
  write_packet(state, samples.data(), 256, false);
  // The packet is accepted and consumed, but no frame is ever made, and the state is marked quiet.
  EXPECT_FALSE(analyse(state, SpectrumTime{} + 100ms));
  EXPECT_TRUE(state.quiet);
}

// A stream of analyses 128 ms apart over whatever `feed` writes before each.
class AnalyserRun {
 public:
  // The analyser opens at time zero with a stereo 48 kHz float format by default.
  explicit AnalyserRun(CaptureFormat format = {2, 48000, SampleKind::kFloat32}) { open_analyser(state, format, now); }
  std::optional<SpectrumFrame> next(const std::vector<float>& samples) {
    // Frame count assumes two channels. An empty vector writes nothing, which stands for a poll
    // with no data.
    if (!samples.empty()) write_packet(state, samples.data(), samples.size() / 2, false);
    // 128 ms is always past the 80 ms gap, so each call gets an analysis.
    now += 128ms;
    return analyse(state, now);
  }
  std::optional<SpectrumFrame> next_silent(std::size_t frames) {
    // A silence-flagged packet carries no samples, so nullptr is passed.
    write_packet(state, nullptr, frames, true);
    now += 128ms;
    return analyse(state, now);
  }
  AnalyserState state;
  SpectrumTime now{};
};

TEST(SpectrumQuiet, SilenceAfterMusicGivesOneZeroFrameThenNothing) {
  AnalyserRun run;
  // 6144 frames at 48 kHz are 128 ms, matching the step. Varying the phase keeps each packet
  // distinct.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(run.next(tone(440, 0.3, 48000, 6144, i)));
  EXPECT_FALSE(run.state.quiet);

  const auto zeros = run.next_silent(6144);  // silence-flagged packets
  ASSERT_TRUE(zeros);
  EXPECT_EQ(*zeros, SpectrumFrame{});
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(run.next_silent(6144)) << i;
  // Real zero samples, after the first quiet frame, are treated like flagged silence.
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(run.next(std::vector<float>(12288, 0.0f))) << i;  // zero samples
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(run.next({})) << i;  // no data at all
  EXPECT_TRUE(run.next(tone(440, 0.3, 48000, 6144)));           // sound returns
}

TEST(SpectrumQuiet, NoDataAfterMusicAlsoGoesQuietOnce) {
  AnalyserRun run;
  ASSERT_TRUE(run.next(tone(440, 0.3, 48000, 6144)));
  // Missing data after sound also yields exactly one all-zero frame, then nothing.
  const auto zeros = run.next({});
  ASSERT_TRUE(zeros);
  EXPECT_EQ(*zeros, SpectrumFrame{});
  EXPECT_FALSE(run.next({}));
}

TEST(SpectrumGain, ReferenceStartsAt008FollowsLoudFramesAndDecaysTowardItsFloors) {
  const auto faint = tone(1000, 0.01, 48000, 6144);
  AnalyserRun run;
  EXPECT_DOUBLE_EQ(run.state.reference, 0.08);
  ASSERT_TRUE(run.next(tone(1000, 1.0, 48000, 6144)));
  const double after_loud = run.state.reference;
  EXPECT_GT(after_loud, 0.08);
  // Quieter frames: 1.5 % per analysis, down to 0.045.
  const auto early = run.next(faint);
  ASSERT_TRUE(early);
  EXPECT_NEAR(run.state.reference, after_loud * 0.985, 1e-9);
  // 400 steps at 0.985 shrink the reference by far more than needed, so it must end pinned at the
  // 0.045 floor.
  for (int i = 0; i < 400; ++i) run.next(faint);
  EXPECT_DOUBLE_EQ(run.state.reference, 0.045);
  // So quiet music scales up.
  const auto late = run.next(faint);
  ASSERT_TRUE(late);
  // With the lower reference the same faint tone reads more than 1.5 times higher.
  EXPECT_GT((*late)[3], 1.5f * (*early)[3]);
  // Going quiet: x 0.92, but never below 0.06.
  run.next_silent(6144);
  // Quiet multiplies by 0.92 with a floor of 0.06. From 0.045 the floor wins, so the reference
  // rises to 0.06.
  EXPECT_DOUBLE_EQ(run.state.reference, 0.06);

  AnalyserRun loud;
  ASSERT_TRUE(loud.next(tone(1000, 1.0, 48000, 6144)));
  const double r = loud.state.reference;
  loud.next_silent(6144);
  // From a loud reference, 0.92 times it stays above 0.06, so no floor applies.
  EXPECT_DOUBLE_EQ(loud.state.reference, 0.92 * r);
}

TEST(SpectrumPacing, AnalysesAtMostEvery80MsAndPollsSlowerAfterQuietForOneAndAHalfSeconds) {
  AnalyserState state;
  const SpectrumTime t0{};
  open_analyser(state, {2, 48000, SampleKind::kFloat32}, t0);
  // 80 ms after opening is the first moment an analysis is due.
  EXPECT_FALSE(analysis_due(state, t0 + 79ms));
  EXPECT_TRUE(analysis_due(state, t0 + 80ms));
  EXPECT_EQ(spectrum_sleep_ms(state, t0 + 1500ms), 64);
  // Quiet counts from opening. Up to 1500 ms the poll stays at 64 ms; one millisecond later it
  // slows to 300.
  EXPECT_EQ(spectrum_sleep_ms(state, t0 + 1501ms), 300);
  const auto samples = tone(440, 0.3, 48000, 256);
  write_packet(state, samples.data(), 256, false);
  ASSERT_TRUE(analyse(state, t0 + 2s));
  // A frame with sound keeps the poll at 64 ms even long after opening.
  EXPECT_EQ(spectrum_sleep_ms(state, t0 + 5s), 64);  // sounding: never slow
}

// --- the spectrum thread's tick -------------------------------------------------------------------

// A capture that replays queued packets; it can refuse to open or fail a drain.
class ScriptedCapture : public LoopbackCapture {
 public:
  Result<CaptureFormat> open() override {
    ++opens;
    // Each open is counted even when it fails.
    if (open_error) return fail(*open_error);
    is_open = true;
    return CaptureFormat{2, 48000, SampleKind::kFloat32};
  }
  // Hands over every queued packet as stereo frames, then leaves the queue empty; a set
  // drain_error returns before any packet is taken.
  Status drain(const std::function<void(const CapturePacket&)>& take) override {
    ++drains;
    if (drain_error) return fail(*drain_error);
    while (!queued.empty()) {
      const auto& samples = queued.front();
      take(CapturePacket{samples.data(), samples.size() / 2, false});
      queued.pop_front();
    }
    return ok_status();
  }
  void close() override {
    is_open = false;
    ++closes;
  }

  std::deque<std::vector<float>> queued;
  std::optional<std::string> open_error, drain_error;
  bool is_open = false;
  int opens = 0, drains = 0, closes = 0;
};

class SpectrumThreadTick : public ::testing::Test {
 protected:
  SpectrumThreadTick()
      : app_state_(default_state()),
        bus_(shell_),
        watcher_(app_state_, bus_, capture_, [this] { return now_; }, [this](const std::string& line) { lines_.push_back(line); }) {}

  // One tick, then the clock moves on by what it asked to sleep.
  int tick() {
    // The clock advances by exactly the sleep asked for, so pacing is tested without real waiting.
    const int ms = watcher_.tick();
    now_ += std::chrono::milliseconds(ms);
    return ms;
  }
  std::vector<test::RecordingShell::Delivery> spectra() const {
    std::vector<test::RecordingShell::Delivery> out;
    for (const auto& d : shell_.deliveries()) {
      // Only messages naming the spectrum event count; other deliveries from the shell are
      // ignored.
      if (d.message.find("zivo://spectrum") != std::string::npos) out.push_back(d);
    }
    return out;
  }

  test::RecordingShell shell_;
  AppState app_state_;
  EventBus bus_;
  ScriptedCapture capture_;
  SpectrumTime now_{};
  std::vector<std::string> lines_;
  SpectrumWatcher watcher_;
};

TEST_F(SpectrumThreadTick, SendsSixBandsToTheNotchOnlyWhileSoundPlays) {
  for (int i = 0; i < 8; ++i) {
    // 3072 frames are 64 ms at 48 kHz, one poll's worth of sound.
    capture_.queued.push_back(tone(1000, 0.3, 48000, 3072, i));
    EXPECT_EQ(tick(), 64);
  }
  const auto sent = spectra();
  ASSERT_GE(sent.size(), 3u);
  // Polls are 64 ms apart while the minimum gap is 80 ms, so an analysis can land at most on every
  // second poll.
  EXPECT_LE(sent.size(), 5u);  // at most one analysis per 80 ms of 64 ms polls
  for (const auto& d : sent) {
    EXPECT_EQ(d.label, "main");
    const Json message = Json::parse(d.message);
    ASSERT_EQ(message["payload"].size(), 6u) << d.message;
    // The loud 1000 Hz tone saturates band 3 in every frame sent.
    EXPECT_EQ(message["payload"][3], 1.0);
  }
  // Silence: one frame of zeros, then the poll slows down and nothing more is sent.
  for (int i = 0; i < 40; ++i) tick();
  const auto after = spectra();
  ASSERT_GT(after.size(), sent.size());
  EXPECT_EQ(Json::parse(after.back().message)["payload"], Json::parse("[0,0,0,0,0,0]"));
  const auto zero_frames = std::count_if(after.begin(), after.end(), [](const auto& d) {
    return Json::parse(d.message)["payload"] == Json::parse("[0,0,0,0,0,0]");
  });
  EXPECT_EQ(zero_frames, 1);
  EXPECT_EQ(tick(), 300);
}

TEST_F(SpectrumThreadTick, LetsGoOfTheDeviceWhileTheNotchSleepsAndSendsNothing) {
  capture_.queued.push_back(tone(1000, 0.3, 48000, 3072));
  tick();
  ASSERT_TRUE(capture_.is_open);
  // While asleep, each tick closes the device and returns 400 without draining. The drain count
  // stays at the one from the first tick, and nothing is sent.
  app_state_.notch_asleep = true;
  for (int i = 0; i < 5; ++i) {
    capture_.queued.push_back(tone(1000, 0.3, 48000, 3072));
    EXPECT_EQ(tick(), 400);
  }
  EXPECT_FALSE(capture_.is_open);
  EXPECT_EQ(capture_.drains, 1);
  EXPECT_TRUE(spectra().empty());
  app_state_.notch_asleep = false;
  tick();
  EXPECT_TRUE(capture_.is_open);
  // Waking opens the device again, for a second open in all.
  EXPECT_EQ(capture_.opens, 2);
}

TEST_F(SpectrumThreadTick, ACaptureFailureIsRetriedEveryTwoSecondsAndLoggedOnce) {
  capture_.open_error = "No default output device";
  EXPECT_EQ(tick(), 2000);
  EXPECT_EQ(tick(), 2000);
  // Two failed opens each ask for 2000 ms, but the message is logged once.
  EXPECT_EQ(lines_, (std::vector<std::string>{"spectrum capture: No default output device"}));
  capture_.open_error.reset();
  EXPECT_EQ(tick(), 64);
  capture_.drain_error = "Default output changed";
  // A failed drain closes the device and waits 2000 ms before reopening.
  EXPECT_EQ(tick(), 2000);
  EXPECT_FALSE(capture_.is_open);
  capture_.drain_error.reset();
  EXPECT_EQ(tick(), 64);
  // Four opens in all: two failures, one success, and one reopen after the drain error.
  EXPECT_EQ(capture_.opens, 4);
  EXPECT_TRUE(spectra().empty());
}

}  // namespace
}  // namespace zivo
