// Panel redraw cost: one DrawPanel after one ship-state field changed, as
// nearly every recognised message asks for, in both editions. Headless.
#include <benchmark/benchmark.h>

#include "bench/fresh_program.h"
#include "frame/reset.h"
#include "frame/start_screens.h"
#include "older/replay2.h"
#include "older/ship2.h"
#include "panel/panel.h"
#include "platform/uart.h"
#include "screen/ansi.h"
#include "serial/port.h"
#include "state/edition.h"
#include "state/settings.h"
#include "state/ship_state.h"

namespace {

void StartScreen() { BenchFreshProgram(); }

void StopScreen() {
  ReleaseStartScreens();
  PortClose();
  UartUseLoopback(false);
}

// The current speed going "0.350" <-> "0.440".
void RedrawsWithOneChange(benchmark::State& state) {
  ship.motionState = 'I';
  ship.speed = 0.35f;
  DrawPanel();
  int n = 0;
  for (auto _ : state) {
    ship.speed = (n++ & 1) ? 0.35f : 0.44f;
    DrawPanel();
    benchmark::ClobberMemory();
  }
}

void BM_DrawPanelOneChange(benchmark::State& state) {
  StartScreen();
  RedrawsWithOneChange(state);
  StopScreen();
}
BENCHMARK(BM_DrawPanelOneChange);

// A redraw with nothing the panel shows changed, as after most messages.
void BM_DrawPanelNothingChanged(benchmark::State& state) {
  StartScreen();
  DrawPanel();
  for (auto _ : state) {
    DrawPanel();
    benchmark::ClobberMemory();
  }
  StopScreen();
}
BENCHMARK(BM_DrawPanelNothingChanged);

void BM_OlderDrawPanelOneChange(benchmark::State& state) {
  ReplayStart2();
  ship2.currentSector = 250;
  RedrawsWithOneChange(state);
  UseEdition(kEdition3);
}
BENCHMARK(BM_OlderDrawPanelOneChange);

}  // namespace

BENCHMARK_MAIN();
