#include "platform/tone_render.h"

#include <cmath>
#include <cstdlib>

constexpr int64_t kNsPerSecond = 1000000000;

static int64_t SweepSteps(const ToneEvent& tone) { return std::abs(tone.toHz - tone.fromHz) + 1; }

int64_t ToneLengthSamples(const ToneEvent& tone, int rate) {
  if (tone.kind == TONE_STEADY) return tone.ms > 0 ? static_cast<int64_t>(tone.ms) * rate / 1000 : 0;
  return (SweepSteps(tone) * kSweepStepNs * rate + kNsPerSecond / 2) / kNsPerSecond;
}

// High for the first half of every cycle, as the timer's output is.
static int16_t SquareAt(double cycles) {
  double part = cycles - std::floor(cycles);
  return static_cast<int16_t>(part < 0.5 ? kToneAmplitude : -kToneAmplitude);
}

// Whole half-periods are counted in integers, so a steady tone stays exact
// however long it lasts.
static int16_t SteadyAt(const ToneEvent& tone, int rate, int64_t i) {
  int64_t halves = 2 * static_cast<int64_t>(tone.fromHz) * i / rate;
  return static_cast<int16_t>(halves % 2 == 0 ? kToneAmplitude : -kToneAmplitude);
}

// Cycles completed by sample i: the steps already over each held their
// frequency for a whole step, the current one for the time since it began.
static int16_t SweepAt(const ToneEvent& tone, int rate, int64_t i) {
  int64_t steps = SweepSteps(tone);
  int dir = tone.toHz >= tone.fromHz ? 1 : -1;
  int64_t s = i * kNsPerSecond / (static_cast<int64_t>(rate) * kSweepStepNs);
  if (s >= steps) s = steps - 1;
  double step = kSweepStepNs / static_cast<double>(kNsPerSecond);
  double over = step * (static_cast<double>(s) * tone.fromHz + dir * static_cast<double>(s) * (s - 1) / 2.0);
  double since = static_cast<double>(i) / rate - static_cast<double>(s) * step;
  return SquareAt(over + since * static_cast<double>(tone.fromHz + dir * s));
}

void ToneRenderSpan(const ToneEvent& tone, int rate, int64_t from, int count, int16_t* out) {
  for (int k = 0; k < count; k++)
    out[k] = tone.kind == TONE_STEADY ? SteadyAt(tone, rate, from + k) : SweepAt(tone, rate, from + k);
}

void ToneQueueClear(ToneQueue* q) {
  q->head = 0;
  q->count = 0;
  q->done = 0;
}

bool ToneQueuePush(ToneQueue* q, const ToneEvent& tone) {
  if (q->count == kToneQueueSize) return false;
  q->tones[(q->head + q->count) % kToneQueueSize] = tone;
  q->count++;
  return true;
}

static void ToneQueuePop(ToneQueue* q) {
  q->head = (q->head + 1) % kToneQueueSize;
  q->count--;
  q->done = 0;
}

int ToneQueueRender(ToneQueue* q, int rate, int16_t* out, int count) {
  int filled = 0;
  while (filled < count && q->count > 0) {
    const ToneEvent& tone = q->tones[q->head];
    int64_t left = ToneLengthSamples(tone, rate) - q->done;
    int n = left < count - filled ? static_cast<int>(left) : count - filled;
    ToneRenderSpan(tone, rate, q->done, n, out + filled);
    filled += n;
    q->done += n;
    if (q->done >= ToneLengthSamples(tone, rate)) ToneQueuePop(q);
  }
  for (int k = filled; k < count; k++) out[k] = 0;
  return filled;
}
