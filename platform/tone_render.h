// What the PC speaker sounds like as samples: queued tones rendered one
// after the other as square waves at a sample rate. Pure: no device, no
// clock, so the sound can be checked sample by sample.
#pragma once
#include <cstdint>

#include "platform/tone.h"

constexpr int kToneSampleRate = 48000;
constexpr int kToneAmplitude = 6000;  // of 32767: clearly heard, not harsh
// One 1 Hz step of a sweep lasts as long as one reprogramming of the
// speaker's timer took on a PC of the day (a division and four port
// accesses over the ISA bus): 10 us, so a whole sweep is 43 ms.
constexpr int kSweepStepNs = 10000;
// A host flooding bells must not queue minutes of beeping.
constexpr int kToneQueueSize = 32;

struct ToneQueue {
  ToneEvent tones[kToneQueueSize];  // waiting to sound, the sounding one first
  int head;                         // slot of the sounding tone
  int count;                        // tones held, the sounding one included
  int64_t done;                     // samples of the sounding tone already rendered
};

// How many samples a tone lasts at rate.
int64_t ToneLengthSamples(const ToneEvent& tone, int rate);
// Writes samples [from, from + count) of a tone into out.
void ToneRenderSpan(const ToneEvent& tone, int rate, int64_t from, int count, int16_t* out);

void ToneQueueClear(ToneQueue* q);
// False when the queue is full; the tone is then dropped.
bool ToneQueuePush(ToneQueue* q, const ToneEvent& tone);
// Fills out[0, count) with the queued tones in order, each starting where
// the one before ended, and silence after the last; finished tones leave
// the queue. Returns how many samples came from tones.
int ToneQueueRender(ToneQueue* q, int rate, int16_t* out, int count);
