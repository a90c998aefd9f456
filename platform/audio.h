// The audio device behind the speaker: a playback thread that opens an
// ALSA PCM, plays the queued tones in order without gaps and sleeps while
// none are waiting. Only this module knows about ALSA and the thread.
#pragma once
#include <cstdint>

#include "platform/tone.h"

enum AudioState {
  AUDIO_STOPPED = 0,  // no thread: not started yet, or stopped
  AUDIO_OPENING,      // the thread is opening the device
  AUDIO_READY,        // the device is open; queued tones sound
  AUDIO_NO_DEVICE,    // no device could be opened (or it was lost): for the rest of the run
};

// Starts the thread, which opens the PCM named (ALSA's "default" in the
// program); returns at once. Does nothing unless stopped.
void AudioStart(const char* pcmName);
AudioState AudioStatus();
// Waits until opening has ended, at most maxMs; returns the state then.
AudioState AudioAwaitOpen(int maxMs);
// Queues a tone behind those waiting. False when there is no device to
// play it; a tone that finds the queue full is dropped, not refused.
bool AudioQueue(const ToneEvent& tone);
// Stops playing at once and ends the thread; the next AudioStart begins
// afresh. Also run at exit, so the thread never outlives the program.
void AudioStop();

// Tests: tone samples handed to the device since the thread started, and a
// wait until every queued tone has been handed over (false on timeout).
int64_t AudioSamplesPlayed();
bool AudioWaitIdle(int maxMs);
