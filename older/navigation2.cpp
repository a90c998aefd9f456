#include "older/navigation2.h"

#include <cstring>

#include "commands/autopilot.h"
#include "commands/send.h"
#include "older/galaxy.h"
#include "older/ship2.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "screen/windows.h"
#include "sound/tones.h"
#include "state/numbers.h"
#include "state/ship_state.h"

// The destination field of the panel: five cells, the cursor waiting in
// the fourth.
constexpr int kDestinationCol = 13, kDestinationRow = 5, kDestinationWidth = 5;
constexpr int kDestinationCursor = 16;
constexpr uint8_t kFieldAttr = 0x1B;  // light cyan on blue
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;

bool SectorLockApplies2() {
  return ship2.destinationSector >= 0 && ship2.destinationSector != ship2.currentSector;
}

bool SectorLockSteers2() {
  int heading;
  return SectorLockApplies2() &&
         HeadingToSector(galaxy, ship2.currentSector, ship2.destinationSector, &heading);
}

void SteerToDestination2() {
  if (ship2.destinationSector < 0) return;
  int heading;
  if (!HeadingToSector(galaxy, ship2.currentSector, ship2.destinationSector, &heading)) return;
  SendHelm(static_cast<int16_t>(heading - ship.heading));
}

void CheckArrival2() {
  if (ship2.destinationSector < 0 || ship2.destinationSector != ship2.currentSector) return;
  if (ship.speed >= 1) {
    // Leave warp first; the lock ends at the arrival below warp.
    ship.desiredSpeed = 0.99f;
  } else {
    ship.desiredSpeed = 0;
    ship2.destinationSector = kNoSector;
  }
  SendHelm(0);
  for (int i = 0; i < 3; i++) ShortBeep();
}

void CheckEdge() {
  if (!OnBorder(galaxy, ship2.currentSector)) {
    ship2.atEdge = false;
    return;
  }
  // Where the edges join, the border is no edge: the flag stays as it was.
  if (galaxy.galaxyWraps == 1) return;
  if (!ship2.atEdge) ShortBeep();
  ship2.atEdge = true;
}

// As the answer to a report flies (ApplySpeedOnReport): straight on while
// a turn is awaited, else to the destination, on the heading lock, or
// straight on.
static int CourseOfNextSpeedCommand() {
  int heading;
  if (HelmTurnAwaited()) return ship.heading;
  if (SectorLockSteers2() && HeadingToSector(galaxy, ship2.currentSector, ship2.destinationSector, &heading))
    return heading;
  return ship.desiredHeading >= 0 ? ship.desiredHeading : ship.heading;
}

bool CourseLeavesGalaxy2() {
  if (galaxy.galaxyWraps == 1 || !InGalaxy(galaxy, ship2.currentSector)) return false;
  GridPoint p = SectorPoint(galaxy, ship2.currentSector);
  int side = GalaxySide(galaxy);
  return HeadingLeavesThrough(CourseOfNextSpeedCommand(), EdgeSides{p.x == 1, p.x == side, p.y == 1, p.y == side});
}

void SectorLockOff2() { ship2.destinationSector = kNoSector; }

void AutopilotOff2() {
  ship.bearingLock = kBearingLockOff;
  ship.desiredHeading = kNoHeading;
  SectorLockOff2();
}

bool InNeutralZone() {
  return ship2.currentSector >= 0 && ship2.currentSector == galaxy.neutralZone;
}

// ---- the destination entry ----

static uint8_t ReadUpperKey() {
  uint8_t k = ReadKey();
  if (k == 0) {
    ReadKey();  // an extended key is none of the entry's keys
    return 0;
  }
  if (k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 'a' + 'A');
  return k;
}

// Up to four digits right-aligned in the first four cells; five fill the
// field.
static void ShowDestinationEntry(const char* typed, int n) {
  char shown[kDestinationWidth + 1];
  if (n > kDestinationWidth)
    std::memset(shown, 'x', kDestinationWidth);
  else if (n == kDestinationWidth)
    std::memcpy(shown, typed, kDestinationWidth);
  else {
    std::memset(shown, ' ', kDestinationWidth);
    std::memcpy(shown + kDestinationWidth - 1 - n, typed, n);
  }
  WriteAt(kDestinationCol, kDestinationRow, shown, kDestinationWidth, kFieldAttr);
}

void EditDestination() {
  int allowed = SectorDigits(galaxy);
  char typed[kDestinationWidth + 1] = "";
  int n = 0;
  uint8_t last = 0;
  TextGotoXY(kDestinationCol, kDestinationRow);
  TextSetAttr(kFieldAttr);
  for (int i = 0; i < kDestinationWidth; i++) TextWriteChar(' ');
  for (;;) {
    TextGotoXY(kDestinationCursor, kDestinationRow);
    last = ReadUpperKey();
    if (last == kEnter || last == kEscape || last == 'X' || last == 'Z') break;
    if (last == kBackspace) {
      if (n > 0) typed[--n] = 0;
    } else if (last >= '0' && last <= '9' && n < allowed) {
      typed[n++] = static_cast<char>(last);
      typed[n] = 0;
    } else {
      continue;
    }
    ShowDestinationEntry(typed, n);
    if (n == allowed || std::strcmp(typed, "0") == 0) break;
  }
  // Taken as 32 bits, so a number beyond the 16-bit range cannot wrap
  // round into the galaxy.
  int32_t destination = ship2.destinationSector;
  if (last != kEscape && last != 'X' && last != 'Z') {
    if (ReadInteger(typed, &destination) != 0) destination = kNoSector;
  }
  if (last == 'Z') destination = galaxy.neutralZone;
  if (!InGalaxy(galaxy, destination) || last == 'X') destination = kNoSector;
  ship2.destinationSector = static_cast<int16_t>(destination);
  if (ship2.destinationSector < 0) return;
  ship.bearingLock = kBearingLockOff;
  ship.desiredHeading = kNoHeading;
  ResumeAutopilot();
  CheckArrival2();
}

// ---- targets ----

static bool SpecialShip(char c) { return c >= '!' && c <= ')'; }
static bool ShipLetter(char c) { return c >= 'A' && c <= 'Z'; }

void SetTarget(char c) {
  char last = galaxy.lastShipLetter;
  if (ShipLetter(c))
    ship.target = last == '*' || c <= last ? c : last;
  else if (SpecialShip(c) && last == '*')
    ship.target = c;
}

void FitTargetToLastShip() {
  char last = galaxy.lastShipLetter;
  if (last != '*' && (ship.target > last || SpecialShip(ship.target))) ship.target = last;
}

void TargetFromLastShip() { ship.target = galaxy.lastShipLetter == '*' ? 'Z' : galaxy.lastShipLetter; }
