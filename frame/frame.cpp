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

// The newer panel's redraw leaves the clock blank until its next tick,
// and this one comes after the pass's tick.
static void RedrawPanelWithClock() {
  DrawPanel();
  ClockTick();
}

static void CarrierLost() {
  // A line that cannot be opened again leaves the program offline; it
  // keeps running for the player to read and to leave.
  PortOpen(port.number);
  online = false;
  CarrierTone();
  RedrawPanelWithClock();
}

static void CarrierFound() {
  online = true;
  CarrierTone();
  RedrawPanelWithClock();
}

// The line state shows texts lost to a line that did not take them; the
// sender thread changes that, so the loop looks each pass.
static bool sendsLostShown = false;

static void ShowSendsLost() {
  bool lost = PortSendsLost();
  if (lost == sendsLostShown) return;
  sendsLostShown = lost;
  RedrawPanelWithClock();
}

static void ServeKeysClockCarrier() {
  HandleKey();
  ClockTick();
  if (online && !PortCarrier()) CarrierLost();
  if (!online && PortCarrier()) CarrierFound();
  ShowSendsLost();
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
