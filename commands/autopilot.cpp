#include "commands/autopilot.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "commands/send.h"
#include "sound/tones.h"
#include "state/edition.h"
#include "state/numbers.h"
#include "state/settings.h"
#include "state/ship_state.h"

bool AtDestination() {
  return ship.sectorX == ship.destinationX && ship.sectorY == ship.destinationY;
}

bool SectorLockApplies() { return ship.sectorLock && ship.sectorKnown && !AtDestination(); }

static bool BearingLockOn() { return ship.bearingLock >= -179 && ship.bearingLock <= 180; }

// Galactic heading from the ship's sector to the destination: 0 towards
// smaller Y, 90 towards larger X; -180..180.
static int HeadingToDestination() {
  // Differences of two 32-bit coordinates need more than 32 bits.
  int64_t dxSigned = static_cast<int64_t>(ship.destinationX) - ship.sectorX;
  int64_t dySigned = static_cast<int64_t>(ship.destinationY) - ship.sectorY;
  int64_t dx = std::llabs(dxSigned);
  int64_t dy = std::llabs(dySigned);
  if (dx == 0) return dySigned > 0 ? 180 : 0;
  if (dy == 0) return dxSigned > 0 ? 90 : -90;
  int h = static_cast<int>(std::nearbyint(std::atan(static_cast<double>(dx) / dy) * 180 / std::numbers::pi));
  bool east = dxSigned > 0;   // destination at larger X
  bool south = dySigned > 0;  // destination at larger Y
  if (!east && !south) return -h;
  if (!east && south) return h - 180;
  if (east && !south) return h;
  return 180 - h;
}

bool HeadingLeavesThrough(int heading, EdgeSides sides) {
  double rad = heading * std::numbers::pi / 180;
  constexpr double kAlong = 1e-6;
  double dx = std::sin(rad), dy = -std::cos(rad);
  return (sides.lowX && dx < -kAlong) || (sides.highX && dx > kAlong) || (sides.lowY && dy < -kAlong) ||
         (sides.highY && dy > kAlong);
}

// As the answer to a report flies (ApplySpeedOnReport): straight on while
// a turn is awaited, else to the destination, on the heading lock, or
// straight on.
static int CourseOfNextSpeedCommand() {
  if (HelmTurnAwaited()) return ship.heading;
  if (SectorLockApplies()) return HeadingToDestination();
  return ship.desiredHeading >= 0 ? ship.desiredHeading : ship.heading;
}

bool CourseLeavesPerimeter() {
  if (!ship.sectorKnown || ship.heading < 0) return false;
  int32_t edge = settings.maxCoordinate;
  EdgeSides sides = {ship.sectorX == -edge, ship.sectorX == edge, ship.sectorY == -edge, ship.sectorY == edge};
  return HeadingLeavesThrough(CourseOfNextSpeedCommand(), sides);
}

void SteerToDestination() {
  if (!SectorLockApplies()) return;
  SendHelm(static_cast<int16_t>(HeadingToDestination() - ship.heading));
}

void SteerToDesiredHeading() {
  if (ship.desiredHeading < 0) return;
  SendHelm(static_cast<int16_t>(ship.desiredHeading - ship.heading));
}

void ResumeAutopilot() {
  if (edition->navigation.sectorLockApplies())
    edition->navigation.steerToDestination();
  else if (ship.desiredHeading >= 0)
    SteerToDesiredHeading();
}

// While a turn is awaited the heading a report leaves held is out of
// date: the report waits for the answer, whose heading report steers.
void ResumeAutopilotOnReport() {
  if (!HelmTurnAwaited()) ResumeAutopilot();
}

void SteerToDestinationOnReport() {
  if (!HelmTurnAwaited()) edition->navigation.steerToDestination();
}

void SteerOnSectorChange() {
  if (HelmTurnAwaited())
    HelmSectorWhileAwaited();
  else
    edition->navigation.steerToDestination();
}

void CheckArrival() {
  if (!ship.sectorLock || !ship.sectorKnown || !AtDestination()) return;
  if (ship.speed >= 1) {
    // Leave warp first; the lock ends at the arrival below warp.
    ship.desiredSpeed = 0.99f;
  } else {
    ship.desiredSpeed = 0;
    ship.sectorLock = false;
  }
  SendHelm(0);
  for (int i = 0; i < 3; i++) ShortBeep();
}

void BearingReport() {
  if (BearingLockOn()) SendHelm(static_cast<int16_t>(ship.lastBearing - ship.bearingLock));
}

// Reads an editor's text as a whole number; false when it is not one.
static bool EntryInteger(const char* entry, int32_t* value) {
  return ReadInteger(entry, value) == 0;
}

void SetDesiredSpeed(const char* entry, FieldEnd end) {
  double v = ship.desiredSpeed;
  bool readable = true;
  if (end == FIELD_COMPLETE) readable = ReadReal(entry, static_cast<int>(std::strlen(entry)), &v) == 0;
  if (end == FIELD_X || !readable || !(v >= 0 && v <= 99999))
    ship.desiredSpeed = ship.speed;
  else
    ship.desiredSpeed = static_cast<float>(v);
  ApplySpeed();
}

void SetHeadingLock(const char* entry, FieldEnd end) {
  int32_t v = ship.desiredHeading;
  bool readable = true;
  if (end == FIELD_COMPLETE) readable = EntryInteger(entry, &v);
  if (end == FIELD_X || !readable || v < 0 || v > 360) v = kNoHeading;
  if (v == 360) v = 0;
  ship.desiredHeading = static_cast<int16_t>(v);
  if (ship.desiredHeading < 0) return;
  ship.bearingLock = kBearingLockOff;
  edition->navigation.sectorLockOff();
  ResumeAutopilot();
}

// One destination entry. Returns false when it ends the whole entry (X or
// Z); *valid becomes false for a typed text that is not a number.
static bool TakeDestination(const char* entry, FieldEnd end, int32_t* coordinate, bool* valid,
                            bool* refused) {
  switch (end) {
    case FIELD_X: *refused = true; return false;
    case FIELD_Z:
      ship.destinationX = 0;
      ship.destinationY = 0;
      return false;
    case FIELD_ESCAPE: return true;
    case FIELD_COMPLETE: break;
  }
  int32_t v;
  if (EntryInteger(entry, &v))
    *coordinate = v;
  else
    *valid = false;
  return true;
}

void SetSectorLock(const char* entryX, FieldEnd endX, const char* entryY, FieldEnd endY) {
  bool valid = true, refused = false;
  if (TakeDestination(entryX, endX, &ship.destinationX, &valid, &refused))
    TakeDestination(entryY, endY, &ship.destinationY, &valid, &refused);
  int64_t limit = settings.maxCoordinate;
  bool inGalaxy = std::llabs(ship.destinationX) <= limit && std::llabs(ship.destinationY) <= limit;
  ship.sectorLock = valid && !refused && inGalaxy;
  if (!ship.sectorLock) return;
  ship.bearingLock = kBearingLockOff;
  ship.desiredHeading = kNoHeading;
  ResumeAutopilot();
  CheckArrival();
}

void SetBearingLock(const char* entry, FieldEnd end) {
  int32_t v = ship.bearingLock;
  bool readable = true;
  if (end == FIELD_COMPLETE) readable = EntryInteger(entry, &v);
  if (end == FIELD_X || !readable || v < -179 || v > 180) v = kBearingLockOff;
  ship.bearingLock = static_cast<int16_t>(v);
  if (!BearingLockOn()) return;
  ship.desiredHeading = kNoHeading;
  edition->navigation.sectorLockOff();
}

void SectorLockOff() { ship.sectorLock = false; }

void AutopilotOff() {
  ship.bearingLock = kBearingLockOff;
  ship.desiredHeading = kNoHeading;
  SectorLockOff();
}
