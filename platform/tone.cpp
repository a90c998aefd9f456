#include "platform/tone.h"

#include <string>

#include "platform/audio.h"
#include "platform/terminal.h"

// A steady tone must know whether to ring the bell instead; it waits this
// long at most for the device to open (once: the first tone of the run).
constexpr int kOpenWaitMs = 100;

// The last tones asked for, kept for tests and for nothing else.
constexpr int kToneRecordSize = 64;
static ToneEvent toneRecord[kToneRecordSize];
static int toneRecordTotal = 0;
static int bellTotal = 0;
static std::string testDevice;  // empty: the program's rule

static void Record(const ToneEvent& e) {
  toneRecord[toneRecordTotal % kToneRecordSize] = e;
  toneRecordTotal++;
}

// The speaker belongs to the player's session: without the terminal (unit
// tests) no device is opened and the bell writes nothing.
static const char* DeviceName() {
  if (!testDevice.empty()) return testDevice.c_str();
  return TerminalIsOpen() ? "default" : nullptr;
}

// False when the tone has no device to sound on.
static bool Sound(const ToneEvent& tone) {
  const char* name = DeviceName();
  if (!name) return false;
  AudioStart(name);
  if (tone.kind == TONE_STEADY && AudioAwaitOpen(kOpenWaitMs) != AUDIO_READY) return false;
  return AudioQueue(tone);
}

static void RingBell() {
  bellTotal++;
  TerminalBell();
}

void TonePlay(int hz, int ms) {
  ToneEvent tone{TONE_STEADY, hz, hz, ms};
  Record(tone);
  if (!Sound(tone)) RingBell();
}

// Without a device a sweep is silence: the bell cannot rise or fall.
void ToneSweep(int fromHz, int toHz) {
  ToneEvent tone{TONE_SWEEP, fromHz, toHz, 0};
  Record(tone);
  Sound(tone);
}

void ToneRecordClear() { toneRecordTotal = 0; }

int ToneRecordCount() { return toneRecordTotal < kToneRecordSize ? toneRecordTotal : kToneRecordSize; }

ToneEvent ToneRecordAt(int i) {
  int first = toneRecordTotal < kToneRecordSize ? 0 : toneRecordTotal - kToneRecordSize;
  return toneRecord[(first + i) % kToneRecordSize];
}

int ToneBellCount() { return bellTotal; }

void ToneUseDeviceForTest(const char* pcmName) {
  AudioStop();
  testDevice = pcmName ? pcmName : "";
}
