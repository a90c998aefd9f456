// Host stream throughput: a large mixed text (ANSI colours, long lines,
// CR LF) through the host stream into video memory, headless.
#include <benchmark/benchmark.h>

#include <string>

#include "frame/reset.h"
#include "platform/clock.h"
#include "platform/video.h"
#include "screen/ansi.h"
#include "screen/host_stream.h"
#include "serial/port.h"
#include "state/edition.h"
#include "state/settings.h"

static std::string MixedText(size_t bytes) {
  static const char* const kColours[] = {"\x1b[1;31m", "\x1b[0;32m", "\x1b[33m", "\x1b[0m", "\x1b[1;36m"};
  static const char* const kWords[] = {"Helm", "reports", "sector", "shields", "warp", "phaser",
                                       "Commander", "*", "bearing", "12345", "-"};
  RandomSeed(7);
  std::string s;
  while (s.size() < bytes) {
    int words = 3 + RandomBelow(20);  // some lines run past 80 columns
    for (int w = 0; w < words; w++) {
      if (RandomBelow(6) == 0) s += kColours[RandomBelow(5)];
      s += kWords[RandomBelow(11)];
      s += ' ';
    }
    s += "\r\n";
  }
  return s;
}

static void SetUpScreen() {
  UseEdition(kEdition3);
  ResetProgram();
  settings.soundEnabled = 0;
  ResetScreen(50);
}

static void BM_HostStream(benchmark::State& state) {
  std::string text = MixedText(4 << 20);
  SetUpScreen();
  for (auto _ : state) {
    for (unsigned char b : text) HostStreamByte(b);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_HostStream)->Unit(benchmark::kMillisecond);

// Through the receive ring as the main loop takes it, one byte a step.
static void BM_HostStreamFromRing(benchmark::State& state) {
  std::string text = MixedText(8000);
  SetUpScreen();
  PortInit();
  for (auto _ : state) {
    for (unsigned char b : text) PortReceive(b);
    while (PortByteWaiting()) HostStreamStep();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_HostStreamFromRing);

BENCHMARK_MAIN();
