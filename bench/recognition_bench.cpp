// Recognition throughput: the 20 MB game transcript (transcript.h)
// through the host stream headless, with the loopback line as the
// host; and the recognition pass alone over the same text, translated.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "config/config.h"
#include "editions/edition.h"
#include "frame/reset.h"
#include "frame/start_screens.h"
#include "frame/startup.h"
#include "platform/uart.h"
#include "platform/video.h"
#include "recognition/recognise.h"
#include "recognition/session.h"
#include "recognition/ship_state.h"
#include "screen/ansi.h"
#include "screen/capture.h"
#include "screen/host_stream.h"
#include "screen/windows.h"
#include "serial/port.h"
#include "transcript.h"

namespace {

using namespace bench_transcript;

void FreshProgram() {
  UseEdition(kEdition3);
  ResetProgram();
  settings.soundEnabled = 0;
  UartUseLoopback(true);
  PortOpen(1);
  ResetScreen(50);
  DrawStartScreens();
  UartLoopbackTakeSent();
}

const std::string& ColouredTranscript() {
  static const std::string t = Transcript(true);
  return t;
}

void BM_RecognitionThroughHostStream(benchmark::State& state) {
  const std::string& text = ColouredTranscript();
  FreshProgram();
  size_t sent = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < text.size(); i++) {
      HostStreamByte(static_cast<uint8_t>(text[i]));
      if ((i & 0xFFFF) == 0) sent += UartLoopbackTakeSent().size();  // the host takes it
    }
    benchmark::ClobberMemory();
  }
  sent += UartLoopbackTakeSent().size();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["sent_bytes_per_MB"] =
      static_cast<double>(sent) / static_cast<double>(state.iterations()) / (text.size() / 1048576.0);
}
BENCHMARK(BM_RecognitionThroughHostStream)->Unit(benchmark::kMillisecond)->Iterations(3);

// The pass alone: each character of the uncoloured transcript appended and
// recognised; a scan header's switch to the sensor window is undone at once.
void BM_RecognitionPassAlone(benchmark::State& state) {
  static const std::string text = Transcript(false);
  FreshProgram();
  for (auto _ : state) {
    for (size_t i = 0; i < text.size(); i++) {
      CaptureAppend(text[i]);
      Recognise();
      if (currentWindow != 1) {
        currentWindow = 1;
        RestoreWindow(windowRecords[1]);
      }
      if ((i & 0xFFFF) == 0) UartLoopbackTakeSent();
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RecognitionPassAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

// Where the limit is: the same host stream with chatter only (coloured, no
// phrase of any check), so that no reaction runs and every byte takes the
// plain path through the emulator, the window, the capture buffer and the
// pass.
const std::string& ChatterTranscript() {
  static const std::string t = ChatterOnly();
  return t;
}

void BM_ChatterThroughHostStream(benchmark::State& state) {
  const std::string& text = ChatterTranscript();
  FreshProgram();
  for (auto _ : state) {
    for (size_t i = 0; i < text.size(); i++) HostStreamByte(static_cast<uint8_t>(text[i]));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ChatterThroughHostStream)->Unit(benchmark::kMillisecond)->Iterations(3);

// The chatter's share of the pass, so that the host stream's own cost is
// the difference: the chatter as the emulator hands it back, appended and
// recognised.
void BM_ChatterPassAlone(benchmark::State& state) {
  static const std::string text = [] {
    FreshProgram();
    std::string out;
    for (char c : ChatterTranscript()) {
      const AnsiText& t = AnsiTranslate(static_cast<uint8_t>(c));
      out.append(t.s, t.n);
    }
    return out;
  }();
  FreshProgram();
  for (auto _ : state) {
    for (size_t i = 0; i < text.size(); i++) {
      CaptureAppend(text[i]);
      Recognise();
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ChatterTranscript().size()));
}
BENCHMARK(BM_ChatterPassAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
