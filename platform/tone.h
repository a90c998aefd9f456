// The PC speaker: tones queued and played without blocking the caller.
// They sound through the audio device while the program has the user's
// terminal; where no device can be opened a steady tone is the terminal
// bell and a sweep is silence.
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
// Test platform: bells rung in place of a steady tone, since the start.
int ToneBellCount();
// Test platform: sound through the ALSA PCM named even without the user's
// terminal ("null" plays into nothing; an unknown name is a machine with
// no device); nullptr goes back to the program's rule. Stops the device
// side, so the next tone starts it afresh.
void ToneUseDeviceForTest(const char* pcmName);
