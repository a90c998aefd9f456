#include "platform/tone.h"

#include "platform/terminal.h"

// The last tones asked for, kept for tests and for nothing else.
constexpr int kToneRecordSize = 64;
static ToneEvent toneRecord[kToneRecordSize];
static int toneRecordTotal = 0;

static void Record(const ToneEvent& e) {
  toneRecord[toneRecordTotal % kToneRecordSize] = e;
  toneRecordTotal++;
}

// Without an audio device a steady tone is the terminal bell and a sweep
// is silence.
void TonePlay(int hz, int ms) {
  Record(ToneEvent{TONE_STEADY, hz, hz, ms});
  TerminalBell();
}

void ToneSweep(int fromHz, int toHz) { Record(ToneEvent{TONE_SWEEP, fromHz, toHz, 0}); }

void ToneRecordClear() { toneRecordTotal = 0; }

int ToneRecordCount() { return toneRecordTotal < kToneRecordSize ? toneRecordTotal : kToneRecordSize; }

ToneEvent ToneRecordAt(int i) {
  int first = toneRecordTotal < kToneRecordSize ? 0 : toneRecordTotal - kToneRecordSize;
  return toneRecord[(first + i) % kToneRecordSize];
}
