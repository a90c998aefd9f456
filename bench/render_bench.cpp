// Renderer cost: what one frame writes to the user's terminal after the
// typical changes of a game: one panel field, a panel redraw after one
// ship-state change, and a scrolling terminal window. Headless: the frames
// go into a string.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "frame/reset.h"
#include "frame/start_screens.h"
#include "frame/startup.h"
#include "panel/panel.h"
#include "platform/clock.h"
#include "platform/render.h"
#include "platform/uart.h"
#include "platform/video.h"
#include "screen/ansi.h"
#include "screen/host_stream.h"
#include "screen/windows.h"
#include "serial/port.h"
#include "state/edition.h"
#include "state/settings.h"
#include "state/ship_state.h"
#include "transcript.h"

static const int kRows = 50;
static const int kPanelWindow = 7;

static RenderState renderState;  // large: kept off the stack

// The start screen as the program shows it, already on the terminal.
static void StartScreen() {
  UseEdition(kEdition3);
  ResetProgram();
  settings.soundEnabled = 0;
  ResetScreen(kRows);
  UartUseLoopback(true);
  PortOpen(1);
  DrawStartScreens();
  RenderInit(&renderState, 80, kRows, false);
  std::string first;
  RenderFrame(&renderState, video, text, &first);
}

static void StopScreen() {
  ReleaseStartScreens();
  PortClose();
  UartUseLoopback(false);
}

// Renders one frame; returns its size.
static size_t Frame(std::string* out) {
  out->clear();
  RenderFrame(&renderState, video, text, out);
  return out->size();
}

static void ReportBytes(benchmark::State& state, size_t bytes) {
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

// Nothing changed: the cost of finding that out.
static void BM_RenderUnchanged(benchmark::State& state) {
  StartScreen();
  std::string out;
  size_t bytes = 0;
  for (auto _ : state) bytes += Frame(&out);
  ReportBytes(state, bytes);
  StopScreen();
}
BENCHMARK(BM_RenderUnchanged);

// The whole screen after the terminal's content was lost.
static void BM_RenderFullRepaint(benchmark::State& state) {
  StartScreen();
  std::string out;
  size_t bytes = 0;
  for (auto _ : state) {
    RenderInvalidate(&renderState);
    bytes += Frame(&out);
  }
  ReportBytes(state, bytes);
  StopScreen();
}
BENCHMARK(BM_RenderFullRepaint);

// Cells of video memory that differ from a copy.
static int CellsChanged(const Video& before) {
  int n = 0;
  for (int r = 0; r < video.rows; r++) {
    const Cell* was = VideoRow(before, r);
    const Cell* now = VideoRow(r);
    for (int c = 0; c < video.cols; c++) n += was[c].ch != now[c].ch || was[c].attr != now[c].attr;
  }
  return n;
}

static Video before;  // large: kept off the stack

// One five-cell panel field written directly: the current speed going
// from impulse to warp and back, every cell different.
static void BM_RenderSpeedField(benchmark::State& state) {
  StartScreen();
  struct Value {
    const char* text;
    uint8_t attr;
  } values[2] = {{"12.00", 0x1C}, {"0.350", 0x1E}};
  std::string out;
  size_t bytes = 0;
  int n = 0, cells = 0;
  for (auto _ : state) {
    if (n == 0) before = video;
    const Value& v = values[n++ & 1];
    SwitchToWindow(currentWindow, kPanelWindow);
    WriteAt(33, 4, v.text, v.attr);
    SwitchBack(currentWindow);
    if (n == 1) cells = CellsChanged(before);
    bytes += Frame(&out);
  }
  ReportBytes(state, bytes);
  state.counters["cells_changed"] = cells;
  StopScreen();
}
BENCHMARK(BM_RenderSpeedField);

// The panel repainted whole after one ship-state field changed, as every
// recognised message does; the renderer sends only what differs.
static void BM_RenderDrawPanelOneChange(benchmark::State& state) {
  StartScreen();
  ship.motionState = 'I';
  ship.speed = 0.35f;
  DrawPanel();
  std::string out;
  Frame(&out);
  size_t bytes = 0;
  int n = 0, cells = 0;
  for (auto _ : state) {
    if (n == 0) before = video;
    ship.speed = (n++ & 1) ? 0.35f : 0.44f;  // "0.350" <-> "0.440"
    DrawPanel();
    if (n == 1) cells = CellsChanged(before);
    bytes += Frame(&out);
  }
  ReportBytes(state, bytes);
  state.counters["cells_changed"] = cells;
  StopScreen();
}
BENCHMARK(BM_RenderDrawPanelOneChange);

// A line of game-like text: words of mixed lengths, some in another colour,
// about as long as the window is wide.
static void WriteTextLine() {
  static const char* const kWords[] = {"Helm", "reports", "we", "are", "now", "heading", "Sector",
                                       "shields", "-12345", "Commander", "***", "bearing", "Sir!",
                                       "Phaser", "hits", "on", "Vantarion", "neutron", "flux"};
  const int count = sizeof kWords / sizeof kWords[0];
  TextWrite("\r\n");
  int length = 0;
  while (length < 60 + RandomBelow(18)) {
    const char* w = kWords[RandomBelow(count)];
    TextSetAttr(RandomBelow(5) == 0 ? 0x0E : 0x02);
    TextWrite(w);
    TextWriteChar(' ');
    length += static_cast<int>(std::strlen(w)) + 1;
  }
}

// Text scrolling the terminal window as host text does: every row moves.
// Arg: lines written between two frames (1, or the window's 25 rows).
static void BM_RenderScroll(benchmark::State& state) {
  StartScreen();
  RandomSeed(7);
  const int linesPerFrame = static_cast<int>(state.range(0));
  std::string out;
  for (int i = 0; i < 25; i++) WriteTextLine();  // a full window to begin with
  Frame(&out);
  size_t bytes = 0;
  for (auto _ : state) {
    for (int i = 0; i < linesPerFrame; i++) WriteTextLine();
    bytes += Frame(&out);
  }
  ReportBytes(state, bytes);
  StopScreen();
}
BENCHMARK(BM_RenderScroll)->Arg(1)->Arg(25);

// The game transcript through the host stream with a frame every Arg bytes
// (a frame per 20 ms at the speeds of a flood is some hundreds of KB).
static void BM_RenderTranscript(benchmark::State& state) {
  static const std::string text = bench_transcript::Transcript(true);
  const size_t every = static_cast<size_t>(state.range(0));
  StartScreen();
  std::string out;
  size_t bytes = 0, frames = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < text.size(); i++) {
      HostStreamByte(static_cast<uint8_t>(text[i]));
      if (i % every == 0) {
        bytes += Frame(&out);
        frames++;
        UartLoopbackTakeSent();
      }
    }
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  StopScreen();
}
BENCHMARK(BM_RenderTranscript)->Arg(256)->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
