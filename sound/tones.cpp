/*
 * Plays each tone with one platform call, reading the sound setting afresh wherever it applies.
 */
#include "sound/tones.h"

#include "platform/tone.h"

void RisingSweep() {
  if (SoundOn()) ToneSweep(200, 4500);
}

void FallingSweep() {
  if (SoundOn()) ToneSweep(4500, 200);
}

void ShortBeep() {
  if (SoundOn()) TonePlay(500, 50);
}

void CarrierTone() { TonePlay(2000, 50); }
