/*
 * Reactions that turn recognised helm reports into the shared ship state. The text after the
 * matched phrase arrives in the Match, is cut with the piece functions and read as numbers, and
 * the results go into ship. Motion is kept as a letter beside the speed, and the two are set
 * separately. Heading and sector are stored before the autopilot is called, since those calls pass
 * it nothing.
 */
#include "recognition/helm_messages.h"

#include <cstdio>

#include "commands/autopilot.h"
#include "commands/send.h"
#include "panel/panel.h"
#include "recognition/pieces.h"
#include "screen/capture.h"
#include "sound/tones.h"
#include "state/edition.h"
#include "state/ship_state.h"

void ClassifySpeed() {
  if (ship.speed >= 1.0f) {
    ship.motionState = 'W';
    ship.shieldsUp = false;
    ship.cloakOn = false;
  } else if (ship.speed > 0.0f) {
    ship.motionState = 'I';
  } else if (ship.speed == 0.0f) {
    ship.motionState = 'S';
  }
}

int16_t ReadHeading(Piece t) {
  int32_t v;
  return ReadIntegerPiece(t, &v) == 0 ? static_cast<int16_t>(v) : kNoHeading;
}

void SetSector(Piece x, Piece y) {
  int32_t vx, vy;
  bool readX = ReadIntegerPiece(x, &vx) == 0;
  bool readY = ReadIntegerPiece(y, &vy) == 0;
  // A failed read leaves 0 in its value, so an unreadable coordinate is stored as 0 and only
  // sectorKnown tells it from a real one.
  ship.sectorX = vx;
  ship.sectorY = vy;
  ship.sectorKnown = readX && readY;
}

float ReadSpeed(Piece t) {
  double v;
  int failed = ReadRealPiece(t, &v);
  // An empty piece fails at place 1 and gives -1.0.
  return failed ? static_cast<float>(-failed) : static_cast<float>(v);
}

static void WarpDropsShieldsAndCloak() {
  ship.motionState = 'W';
  ship.shieldsUp = false;
  ship.cloakOn = false;
}

static void SpeedsZero() {
  ship.speed = 0.0f;
  ship.desiredSpeed = 0.0f;
}

// "warp 3 point 250, " and the like: the whole number in the first four
// characters, the fraction as thousandths from the six after " point ".
static float SpeedOfChangeReport(Piece w) {
  double whole;
  int failed = ReadRealPiece(UpTo(Head(w, 4), " "), &whole);
  if (failed) return static_cast<float>(-failed);
  int point = IndexOf(w, " point ");
  // Steps over the seven characters of " point ": in "3 point 250, " it stands at 1, so q is 8 and
  // the text from there reads 250, making 3.25.
  int q = (point < 0 ? 0 : point + 1) + 6;
  int32_t fraction;
  failed = ReadIntegerPiece(UpTo(Head(Tail(w, q), 6), ", "), &fraction);
  // Tenths here, so a bad fraction at place 1 gives -0.1 where a bad whole number gives -1.0; both
  // are negative.
  if (failed) return static_cast<float>(-failed / 10.0);
  if (whole >= 0) whole += fraction / 1000.0;
  return static_cast<float>(whole);
}

void SpeedChangeReport(const Match& m) {
  ship.speed = SpeedOfChangeReport(m.more);
  ClassifySpeed();
}

void WarpReport(const Match& m) {
  ship.speed = ReadSpeed(UpTo(m.more, "\r"));
  // Done whatever the number was, so an unreadable speed still counts as warp.
  WarpDropsShieldsAndCloak();
}

void HyperspaceRefusal(const Match&) {
  WarpDropsShieldsAndCloak();
}

void EnteringHyperspace(const Match&) {
  WarpDropsShieldsAndCloak();
  ship.speed = 1.0f;
}

bool NotAtWarp(const Match&) { return ship.motionState != 'W'; }

void EnginesFiring(const Match&) {
  ship.motionState = 'I';
}

void LeavingHyperspace(const Match&) {
  ship.motionState = 'I';
  ship.speed = 0.0f;
  ship.autoOrbit = true;
  SendCommand("shi up");
  // Thrown out of hyperspace at the perimeter: warp on the same course
  // would only throw it out again, tick after tick.
  if (!CourseLeavesPerimeter()) ApplySpeedOnReport();
}

void LeavingOrbit(const Match&) {
  ship.motionState = 'I';
  ship.speed = 0.0f;
}

void AlreadyInOrbit(const Match&) {
  // 'M', set by MaintenanceBegun, is kept here; RepairsCompleted turns it into 'O'.
  if (ship.motionState != 'M') ship.motionState = 'O';
  SpeedsZero();
}

void RepairsCompleted(const Match&) {
  SendCommand("shi up");
  ship.motionState = 'O';
  SpeedsZero();
}

void StationaryOrbit(const Match& m) {
  ship.motionState = 'O';
  SpeedsZero();
  // Takes the first character without looking at the length, so the matching check must hand over
  // at least one.
  ship.planet = m.more.s[0];
}

void MaintenanceBegun(const Match&) {
  ship.motionState = 'M';
  SpeedsZero();
}

void DeadStop(const Match&) {
  ship.motionState = 'S';
  ship.speed = 0.0f;
  edition->navigation.checkArrival();
}

void NewHeading(const Match& m) {
  ship.heading = ReadHeading(UpTo(m.more, " "));
  HelmTurnAnswered();
  ResumeAutopilotOnReport();
}

void SectorChange(const Match& m) {
  Piece t = m.more;
  SetSector(UpTo(t, " "), Between(t, " ", "\r"));
  SteerOnSectorChange();
  edition->navigation.checkArrival();
}

// A navigation hazard: where are we, and what is near.
static void AskWhereWeAre() { SendCommand("rep nav\rsca lo"); }

void EnergyCloud(const Match&) {
  AskWhereWeAre();
}

void PerimeterOrWormhole(const Match&) {
  FallingSweep();
  RisingSweep();
  AskWhereWeAre();
}

static void OrbitPlanet() {
  char t[8];
  std::snprintf(t, sizeof t, "orb %c", ship.planet);
  SendCommand(t);
}

void GravityPull(const Match& m) {
  char c = m.more.s[0];
  // A planet other than the last one is always orbited.
  if (c != ship.planet) ship.autoOrbit = true;
  // Overwritten only after the comparison above; for the same planet autoOrbit keeps its earlier
  // value, which then decides.
  ship.planet = c;
  ship.motionState = 'I';
  if (ship.autoOrbit) OrbitPlanet();
}

void EscapeHorizon(const Match& m) {
  ship.planet = m.more.s[0];
  ship.autoOrbit = true;
  ship.motionState = 'I';
  OrbitPlanet();
}
