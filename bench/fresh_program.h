// The program as the benchmarks start it: vtrx3 on a 50-row screen, its
// start screens drawn, a loopback line for the host, no sound.
#pragma once
#include "frame/reset.h"
#include "frame/start_screens.h"
#include "platform/uart.h"
#include "serial/port.h"
#include "state/edition.h"
#include "state/settings.h"

inline void BenchFreshProgram() {
  UseEdition(kEdition3);
  ResetProgram();
  settings.soundEnabled = 0;
  UartUseLoopback(true);
  PortOpen(1);
  ResetScreen(50);
  DrawStartScreens();
  UartLoopbackTakeSent();
}
