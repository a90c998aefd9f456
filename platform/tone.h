// The PC speaker: tones queued and played without blocking the caller.
#pragma once
#include <cstdint>

enum ToneKind { TONE_STEADY, TONE_SWEEP };

struct ToneEvent {
  ToneKind kind;
  int fromHz, toHz;  // equal for a steady tone
  int ms;            // length of a steady tone; 0 for sweeps
};

// A steady tone of hz for ms milliseconds, then silence.
void TonePlay(int hz, int ms);
// Every whole frequency from fromHz to toHz, one after the other.
void ToneSweep(int fromHz, int toHz);

// Test platform: the tones asked for, oldest first.
void ToneRecordClear();
int ToneRecordCount();
ToneEvent ToneRecordAt(int i);
