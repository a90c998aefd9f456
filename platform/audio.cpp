#include "platform/audio.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/tone_render.h"

constexpr int kChunkFrames = kToneSampleRate / 100;  // 10 ms handed over at a time
constexpr unsigned kLatencyUs = 40000;               // device buffer: 40 ms
constexpr int kStopWaitMs = 500;                     // a device that hangs longer is left behind

enum PlayEnd { PLAY_QUEUE_EMPTY, PLAY_STOP_ASKED, PLAY_DEVICE_LOST };

struct AudioShared {
  std::mutex lock;                  // guards every field below
  std::condition_variable changed;  // tones queued, state changed, stop asked, idle
  pthread_t thread;                 // the playback thread, while threadStarted
  bool threadStarted;               // started and not yet joined or left behind
  bool threadDone;                  // the thread has finished its work
  bool stopAsked;                   // the thread is to stop at once
  bool idle;                        // nothing queued and the device has played it all
  bool exitHooked;                  // AudioStop registered with atexit
  AudioState state;
  ToneQueue queue;
  int64_t samplesPlayed;            // tone samples handed to the device
  std::string pcmName;              // set before the thread starts, then read-only
};

// Never freed: a thread stuck in a hanging device, left behind at exit,
// must not find its state destroyed under it.
static AudioShared& audio = *new AudioShared();

// ALSA reports failures on stderr, over the player's screen; its result
// codes say all we need.
static void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Playback starts with the first chunk instead of a full buffer, so a tone
// is heard at once.
static void StartOnFirstChunk(snd_pcm_t* pcm) {
  snd_pcm_sw_params_t* sw;
  snd_pcm_sw_params_alloca(&sw);
  if (snd_pcm_sw_params_current(pcm, sw) < 0) return;
  if (snd_pcm_sw_params_set_start_threshold(pcm, sw, kChunkFrames) < 0) return;
  snd_pcm_sw_params(pcm, sw);
}

// Opened non-blocking so a device held by another program fails at once
// instead of waiting for it; writes then block, which paces the thread.
static snd_pcm_t* OpenDevice(const char* name) {
  snd_lib_error_set_handler(QuietAlsa);
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, name, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  bool ok = snd_pcm_nonblock(pcm, 0) == 0 &&
            snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kToneSampleRate, 1,
                               kLatencyUs) == 0;
  if (!ok) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  StartOnFirstChunk(pcm);
  return pcm;
}

// An underrun or a suspend is recovered from and the write goes on.
static bool WriteFrames(snd_pcm_t* pcm, const int16_t* samples, int frames) {
  while (frames > 0) {
    snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples, static_cast<snd_pcm_uframes_t>(frames));
    if (n < 0) n = snd_pcm_recover(pcm, static_cast<int>(n), 1);
    if (n < 0) return false;
    samples += n;
    frames -= static_cast<int>(n);
  }
  return true;
}

// Hands the queued tones to the device chunk by chunk, so tones queued
// meanwhile follow without a gap.
static PlayEnd PlayQueue(snd_pcm_t* pcm) {
  int16_t chunk[kChunkFrames];
  for (;;) {
    int fromTones;
    bool more;
    {
      std::lock_guard<std::mutex> hold(audio.lock);
      if (audio.stopAsked) return PLAY_STOP_ASKED;
      fromTones = ToneQueueRender(&audio.queue, kToneSampleRate, chunk, kChunkFrames);
      audio.samplesPlayed += fromTones;
      more = audio.queue.count > 0;
    }
    if (!WriteFrames(pcm, chunk, fromTones)) return PLAY_DEVICE_LOST;
    if (!more) return PLAY_QUEUE_EMPTY;
  }
}

// Sleeps until tones are queued, plays them, lets the last one sound to its
// end and sleeps again.
static PlayEnd PlayUntilStopped(snd_pcm_t* pcm) {
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(audio.lock);
      audio.changed.wait(hold, [] { return audio.stopAsked || audio.queue.count > 0; });
      if (audio.stopAsked) return PLAY_STOP_ASKED;
      audio.idle = false;
    }
    PlayEnd end = PlayQueue(pcm);
    if (end != PLAY_QUEUE_EMPTY) return end;
    snd_pcm_drain(pcm);
    if (snd_pcm_prepare(pcm) < 0) return PLAY_DEVICE_LOST;
    std::lock_guard<std::mutex> hold(audio.lock);
    audio.idle = audio.queue.count == 0;
    audio.changed.notify_all();
  }
}

// Without a device the tones are dropped and the speaker stays silent for
// the rest of the run; a stop leaves the state to AudioStop.
static void FinishThread(bool deviceGone) {
  std::lock_guard<std::mutex> hold(audio.lock);
  if (deviceGone && !audio.stopAsked) {
    audio.state = AUDIO_NO_DEVICE;
    ToneQueueClear(&audio.queue);
  }
  audio.idle = true;
  audio.threadDone = true;
  audio.changed.notify_all();
}

static void* PlaybackMain(void*) {
  snd_pcm_t* pcm = OpenDevice(audio.pcmName.c_str());
  if (!pcm) {
    FinishThread(true);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> hold(audio.lock);
    if (audio.state == AUDIO_OPENING) audio.state = AUDIO_READY;
    audio.changed.notify_all();
  }
  PlayEnd end = PlayUntilStopped(pcm);
  snd_pcm_drop(pcm);
  snd_pcm_close(pcm);
  FinishThread(end == PLAY_DEVICE_LOST);
  return nullptr;
}

// Signals belong to the main thread: the playback thread blocks them all.
static bool StartThread() {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  bool ok = pthread_create(&audio.thread, nullptr, PlaybackMain, nullptr) == 0;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

void AudioStart(const char* pcmName) {
  std::lock_guard<std::mutex> hold(audio.lock);
  if (audio.state != AUDIO_STOPPED) return;
  if (!audio.exitHooked) audio.exitHooked = std::atexit(AudioStop) == 0;
  audio.pcmName = pcmName;
  audio.stopAsked = false;
  audio.threadDone = false;
  audio.idle = true;
  audio.samplesPlayed = 0;
  ToneQueueClear(&audio.queue);
  audio.state = AUDIO_OPENING;
  audio.threadStarted = StartThread();
  if (!audio.threadStarted) audio.state = AUDIO_NO_DEVICE;
}

AudioState AudioStatus() {
  std::lock_guard<std::mutex> hold(audio.lock);
  return audio.state;
}

AudioState AudioAwaitOpen(int maxMs) {
  std::unique_lock<std::mutex> hold(audio.lock);
  audio.changed.wait_for(hold, std::chrono::milliseconds(maxMs), [] { return audio.state != AUDIO_OPENING; });
  return audio.state;
}

bool AudioQueue(const ToneEvent& tone) {
  std::lock_guard<std::mutex> hold(audio.lock);
  if (audio.state != AUDIO_OPENING && audio.state != AUDIO_READY) return false;
  if (ToneQueuePush(&audio.queue, tone)) {
    audio.idle = false;
    audio.changed.notify_all();
  }
  return true;
}

void AudioStop() {
  std::unique_lock<std::mutex> hold(audio.lock);
  if (!audio.threadStarted) {
    if (audio.state != AUDIO_NO_DEVICE) audio.state = AUDIO_STOPPED;
    return;
  }
  audio.stopAsked = true;
  audio.changed.notify_all();
  bool ended = audio.changed.wait_for(hold, std::chrono::milliseconds(kStopWaitMs), [] { return audio.threadDone; });
  audio.threadStarted = false;
  ToneQueueClear(&audio.queue);
  if (!ended) {
    // Stuck in the device: it keeps the thread until the process ends,
    // and the speaker stays silent.
    audio.state = AUDIO_NO_DEVICE;
    pthread_detach(audio.thread);
    return;
  }
  audio.state = AUDIO_STOPPED;
  hold.unlock();
  pthread_join(audio.thread, nullptr);
}

int64_t AudioSamplesPlayed() {
  std::lock_guard<std::mutex> hold(audio.lock);
  return audio.samplesPlayed;
}

bool AudioWaitIdle(int maxMs) {
  std::unique_lock<std::mutex> hold(audio.lock);
  return audio.changed.wait_for(hold, std::chrono::milliseconds(maxMs), [] { return audio.idle; });
}
