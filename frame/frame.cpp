#include "frame/frame.h"

#include "commands/hotkeys.h"
#include "panel/panel.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "screen/host_stream.h"
#include "serial/port.h"
#include "sound/tones.h"
#include "state/flags.h"


static void CarrierLost() {
  // A line that cannot be opened again leaves the program offline; it
  // keeps running for the player to read and to leave.
  PortOpen(port.number);
  online = false;
  CarrierTone();
  DrawPanel();
}

static void CarrierFound() {
  online = true;
  CarrierTone();
  DrawPanel();
}

static void ServeKeysClockCarrier() {
  HandleKey();
  ClockTick();
  if (online && !PortCarrier()) CarrierLost();
  if (!online && PortCarrier()) CarrierFound();
  if (PlatformQuitRequested()) exitRequested = true;
}

void MainLoopPass() {
  HostStreamStep();
  ServeKeysClockCarrier();
}

void MainLoopBurstPass() {
  long end = ClockMonotonicNs() + kHostBurstNs;
  PortGatherBegin();
  do HostStreamBurst(kKeyLookNs);
  while (PortByteWaiting() && !KeyPressed() && ClockMonotonicNs() < end);
  PortGatherEnd();
  ServeKeysClockCarrier();
}

// The panel clock and animation move every tenth of a second.
static int MsToNextTenth() {
  long now = ClockMonotonicMs();
  return static_cast<int>(100 - now % 100);
}

void RunMainLoop() {
  while (!exitRequested) {
    MainLoopBurstPass();
    bool busy = PortByteWaiting() || KeyPressed();
    TerminalRenderMaybe(busy);
    if (!busy && !exitRequested) PlatformWait(MsToNextTenth());
  }
  TerminalRender();
}
