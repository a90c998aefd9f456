/*
 * Sets up the older edition on a loopback line for a headless replay, and hands the replay a pair
 * of callbacks: one copies the older ship state, the other describes what has changed since that
 * copy.
 */
#include "older/replay2.h"

#include "commands/send.h"
#include "frame/replay.h"
#include "frame/reset.h"
#include "frame/start_screens.h"
#include "older/frame2.h"
#include "older/galaxy.h"
#include "older/sensor2.h"
#include "platform/uart.h"
#include "platform/video.h"
#include "screen/ansi.h"
#include "screen/host_stream.h"
#include "screen/windows.h"
#include "serial/port.h"
#include "state/edition.h"
#include "state/settings.h"
#include "state/ship_state.h"

static std::string Changed(const char* name, long before, long after) {
  return std::string(name) + " " + std::to_string(before) + " -> " + std::to_string(after);
}

static std::string Letter(char c) { return c ? std::string("'") + c + "'" : "none"; }

// Sector 12 to 13 with a first letter C gives "current sector 12 -> 13; ship letter none -> 'C'";
// no difference gives an empty string.
std::string OlderShipDifferences(const OlderShipState& a, const OlderShipState& b) {
  std::string d;
  auto add = [&d](const std::string& s) { d += (d.empty() ? "" : "; ") + s; };
  if (a.currentSector != b.currentSector) add(Changed("current sector", a.currentSector, b.currentSector));
  if (a.destinationSector != b.destinationSector)
    add(Changed("destination sector", a.destinationSector, b.destinationSector));
  if (a.shipLetter != b.shipLetter) add("ship letter " + Letter(a.shipLetter) + " -> " + Letter(b.shipLetter));
  return d;
}

static OlderShipState olderBefore;

static void NoteOlderShip() { olderBefore = ship2; }
static std::string OlderShipChanges() { return OlderShipDifferences(olderBefore, ship2); }

void ReplayStart2() {
  // The edition comes first, since the window numbers below are read through it.
  UseEdition(kEdition2);
  ResetProgram();
  settings.soundEnabled = 0;
  UartUseLoopback(true);
  PortOpen(1);
  ResetScreen(25);
  DrawSensorPages2();
  // DrawSensorPages2 leaves the sensor window active.
  currentWindow = edition->windows.terminal;
  RestoreWindow(windowRecords[currentWindow]);
  // The result is dropped, so bytes sent during the setup do not count as the replay's.
  UartLoopbackTakeSent();
  ReplayReset(ReplayWatch{NoteOlderShip, OlderShipChanges});
}
