// The speaker's sound sample by sample (the renderer needs no device), the
// playback thread on ALSA's "null" PCM, and the fallback where no device
// can be opened.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/audio.h"
#include "platform/tone.h"
#include "platform/tone_render.h"

namespace {

constexpr int kRate = kToneSampleRate;

const ToneEvent kBeep{TONE_STEADY, 500, 500, 50};
const ToneEvent kCarrier{TONE_STEADY, 2000, 2000, 50};
const ToneEvent kRising{TONE_SWEEP, 200, 4500, 0};
const ToneEvent kFalling{TONE_SWEEP, 4500, 200, 0};

// A beep, the carrier tone, a rising sweep and three falling sweeps (a
// weapon fired), queued at once as the frame asks for them.
const std::vector<ToneEvent> kSequence = {kBeep, kCarrier, kRising, kFalling, kFalling, kFalling};

int64_t TotalLength(const std::vector<ToneEvent>& tones) {
  int64_t n = 0;
  for (const ToneEvent& t : tones) n += ToneLengthSamples(t, kRate);
  return n;
}

// Renders the queued tones chunk by chunk, as the playback thread does,
// with some silence after them.
std::vector<int16_t> RenderQueued(const std::vector<ToneEvent>& tones, int chunk, int* fromTones) {
  ToneQueue q;
  ToneQueueClear(&q);
  for (const ToneEvent& t : tones) EXPECT_TRUE(ToneQueuePush(&q, t));
  std::vector<int16_t> out(static_cast<size_t>(TotalLength(tones) + kRate / 100));
  *fromTones = 0;
  for (size_t at = 0; at < out.size(); at += static_cast<size_t>(chunk)) {
    int n = static_cast<int>(std::min(out.size() - at, static_cast<size_t>(chunk)));
    *fromTones += ToneQueueRender(&q, kRate, out.data() + at, n);
  }
  return out;
}

// Half periods: runs of samples of one sign, between zero crossings.
struct Run {
  int64_t start, length;
};

std::vector<Run> HalfPeriods(const std::vector<int16_t>& s, int64_t from, int64_t to) {
  std::vector<Run> runs;
  int64_t start = from;
  for (int64_t i = from + 1; i <= to; i++) {
    if (i == to || (s[i] > 0) != (s[i - 1] > 0)) {
      runs.push_back({start, i - start});
      start = i;
    }
  }
  return runs;
}

// Where the sweep should be at sample i: one 1 Hz step per step time.
double SweepHzAt(const ToneEvent& t, double i) {
  double steps = i * 1e9 / (static_cast<double>(kRate) * kSweepStepNs);
  return t.fromHz + (t.toHz >= t.fromHz ? 1 : -1) * std::floor(steps);
}

void ExpectSteady(const std::vector<int16_t>& s, int64_t from, const ToneEvent& t) {
  std::vector<Run> runs = HalfPeriods(s, from, from + ToneLengthSamples(t, kRate));
  EXPECT_EQ(runs.size(), static_cast<size_t>(2 * t.fromHz * t.ms / 1000)) << t.fromHz << " Hz";
  for (const Run& r : runs) ASSERT_EQ(r.length, kRate / (2 * t.fromHz)) << t.fromHz << " Hz at " << r.start;
}

// Each half period's frequency, measured from its length, is where the
// sweep should be at its middle (within a sample's worth of error).
void ExpectSweep(const std::vector<int16_t>& s, int64_t from, const ToneEvent& t) {
  std::vector<Run> runs = HalfPeriods(s, from, from + ToneLengthSamples(t, kRate));
  // Cycles the sweep completes: every step held for one step time.
  double cycles = (std::abs(t.toHz - t.fromHz) + 1) * (t.fromHz + t.toHz) / 2.0 * kSweepStepNs * 1e-9;
  EXPECT_NEAR(static_cast<double>(runs.size()), 2 * cycles, 2.0);
  for (size_t k = 0; k + 1 < runs.size(); k++) {  // the last may be cut short by the end
    const Run& r = runs[k];
    double measured = kRate / (2.0 * r.length);
    double expected = SweepHzAt(t, static_cast<double>(r.start - from) + r.length / 2.0);
    ASSERT_NEAR(measured, expected, expected * 1.5 / r.length + 30) << t.fromHz << "->" << t.toHz << " run " << k;
  }
}

TEST(ToneRender, SweepLengthIsOneStepTimePerFrequency) {
  // 4301 frequencies of 10 us each: a 43 ms chirp.
  EXPECT_EQ(ToneLengthSamples(kRising, kRate), (4301LL * kSweepStepNs * kRate + 500000000) / 1000000000);
  EXPECT_EQ(ToneLengthSamples(kFalling, kRate), ToneLengthSamples(kRising, kRate));
  EXPECT_EQ(ToneLengthSamples(kBeep, kRate), kRate / 20);
}

TEST(ToneRender, QueuedSequenceSoundsBackToBackAtItsFrequencies) {
  int fromTones = 0;
  std::vector<int16_t> s = RenderQueued(kSequence, 480, &fromTones);
  int64_t total = TotalLength(kSequence);
  ASSERT_EQ(fromTones, total);
  // No gap anywhere between the tones, silence after the last.
  for (int64_t i = 0; i < total; i++) ASSERT_NE(s[i], 0) << "gap at sample " << i;
  for (size_t i = static_cast<size_t>(total); i < s.size(); i++) ASSERT_EQ(s[i], 0) << "sound after the end at " << i;

  int64_t at = 0;
  for (const ToneEvent& t : kSequence) {
    if (t.kind == TONE_STEADY) ExpectSteady(s, at, t);
    else ExpectSweep(s, at, t);
    at += ToneLengthSamples(t, kRate);
  }
}

TEST(ToneRender, ChunkSizeDoesNotChangeTheSound) {
  int n = 0;
  std::vector<int16_t> whole = RenderQueued(kSequence, static_cast<int>(TotalLength(kSequence) + kRate), &n);
  for (int chunk : {1, 37, 480, 2400}) {
    std::vector<int16_t> chunked = RenderQueued(kSequence, chunk, &n);
    EXPECT_EQ(chunked, whole) << "chunk " << chunk;
  }
}

TEST(ToneRender, FullQueueDropsTheNewestTone) {
  ToneQueue q;
  ToneQueueClear(&q);
  for (int i = 0; i < kToneQueueSize; i++) ASSERT_TRUE(ToneQueuePush(&q, kBeep));
  EXPECT_FALSE(ToneQueuePush(&q, kCarrier));
  std::vector<int16_t> out(static_cast<size_t>(ToneLengthSamples(kBeep, kRate)) * (kToneQueueSize + 1));
  EXPECT_EQ(ToneQueueRender(&q, kRate, out.data(), static_cast<int>(out.size())),
            kToneQueueSize * ToneLengthSamples(kBeep, kRate));
  EXPECT_EQ(q.count, 0);
}

class ToneDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ToneUseDeviceForTest(nullptr);
    ToneRecordClear();
    bells = ToneBellCount();
  }
  void TearDown() override { ToneUseDeviceForTest(nullptr); }
  int bells = 0;
};

// Unit tests never take the terminal, so nothing may try a device: a
// developer's speaker stays quiet while the tests run.
TEST_F(ToneDeviceTest, WithoutTheTerminalNoDeviceIsTried) {
  TonePlay(2000, 50);
  ToneSweep(200, 4500);
  EXPECT_EQ(AudioStatus(), AUDIO_STOPPED);
  EXPECT_EQ(ToneBellCount() - bells, 1);
  ASSERT_EQ(ToneRecordCount(), 2);
  EXPECT_EQ(ToneRecordAt(1).kind, TONE_SWEEP);
}

// As in CI or a remote shell: the device cannot be opened, so a steady
// tone is the bell, a sweep is silence, and ALSA says nothing on stderr.
TEST_F(ToneDeviceTest, NoDeviceFallsBackToBellAndSilenceQuietly) {
  ToneUseDeviceForTest("vtrx_no_such_pcm");
  testing::internal::CaptureStderr();
  TonePlay(2000, 50);
  ToneSweep(4500, 200);
  ToneSweep(4500, 200);
  ToneSweep(4500, 200);
  TonePlay(500, 50);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(AudioStatus(), AUDIO_NO_DEVICE);
  EXPECT_EQ(ToneBellCount() - bells, 2);
  EXPECT_EQ(AudioSamplesPlayed(), 0);
  EXPECT_EQ(said, "");
  EXPECT_EQ(ToneRecordCount(), 5);
}

// The thread plays everything queued, in order, with sweeps queued before
// the device is open kept; then it sleeps instead of spinning.
TEST_F(ToneDeviceTest, DevicePlaysEveryQueuedToneThenSleeps) {
  ToneUseDeviceForTest("null");
  ToneSweep(200, 4500);  // queued while the device is still opening
  TonePlay(500, 50);
  TonePlay(2000, 50);
  for (int i = 0; i < 3; i++) ToneSweep(4500, 200);
  ASSERT_TRUE(AudioWaitIdle(5000));
  EXPECT_EQ(AudioStatus(), AUDIO_READY);
  EXPECT_EQ(AudioSamplesPlayed(), TotalLength({kRising, kBeep, kCarrier, kFalling, kFalling, kFalling}));
  EXPECT_EQ(ToneBellCount(), bells);

  timespec before, after;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
  timespec nap{0, 300 * 1000 * 1000};
  nanosleep(&nap, nullptr);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
  double usedMs = (after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6;
  EXPECT_LT(usedMs, 30.0) << "the idle playback thread uses the processor";

  TonePlay(500, 50);  // wakes it again
  ASSERT_TRUE(AudioWaitIdle(5000));
  EXPECT_EQ(AudioSamplesPlayed(), TotalLength({kRising, kBeep, kCarrier, kFalling, kFalling, kFalling, kBeep}));
}

// The program ends with the playback thread alive: it must neither hold
// the process nor crash it on the way out.
TEST_F(ToneDeviceTest, ExitWithThePlaybackThreadRunningIsClean) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ToneUseDeviceForTest("null");
        TonePlay(2000, 50);
        for (int i = 0; i < kToneQueueSize; i++) ToneSweep(4500, 200);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
