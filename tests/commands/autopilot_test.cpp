/*
 * Tests the autopilot by setting the ship state directly, calling one entry, report or steering
 * function, and comparing the bytes that reach the loopback port. A steering command such as "war
 * 3 -45" carries the desired speed and then the turn relative to the present heading, not the
 * course itself. Most tests run a table of cases through one loop, so state left by one case
 * reaches the next unless the loop resets it. Tones are counted through a recorder that SetUp
 * clears.
 */
#include "commands/autopilot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "commands/send.h"
#include "platform/tone.h"
#include "platform/uart.h"
#include "serial/port.h"
#include "state/settings.h"
#include "state/ship_state.h"
#include "support/screen_fixture.h"

namespace {

// Settings, ship and send state are globals, so SetUp puts them back before each test; a test may
// change them without restoring them. The loopback is switched on before the port is opened, so
// that the commands can be read back.
class AutopilotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshScreen(50);
    SettingsDefaults();
    ShipStateInit();
    SendInit();
    UartUseLoopback(true);
    PortInit();
    PortOpen(1);
    ToneRecordClear();
  }
  void TearDown() override { PortClose(); }

  // Takes the bytes out as it returns them, so each check sees just what was sent since the call
  // before.
  static std::string Sent() { return UartLoopbackTakeSent(); }

  // Writes the fields itself instead of calling SetSectorLock, so nothing is sent and the other
  // locks stay as they are. It also marks the sector as known, so a test that wants it unknown
  // must clear the flag afterwards.
  static void LockOnSector(int32_t x, int32_t y, int32_t toX, int32_t toY) {
    ship.sectorX = x;
    ship.sectorY = y;
    ship.sectorKnown = true;
    ship.destinationX = toX;
    ship.destinationY = toY;
    ship.sectorLock = true;
  }
};

// North is towards smaller Y and courses run clockwise. In the first case X grows by 10 and Y
// falls by 10, a course of 45; less the heading of 90 that is a turn of -45. Turns are brought
// into -179 to 180, so -90 - 100 = -190 becomes 170. An unreported heading of -1 is subtracted
// like any other number, which makes the turn 1 instead of 0.
TEST_F(AutopilotTest, SteerToDestinationAimsByQuadrant) {
  ship.desiredSpeed = 3;
  struct Case {
    int32_t x, y, toX, toY;
    int16_t heading;
    const char* sent;
  };
  const Case cases[] = {
      {10, 10, 20, 0, 90, "war 3 -45\r"},  // larger X, smaller Y: h 45
      {0, 0, 3, -4, 0, "war 3 37\r"},      // round(36.87)
      {0, 0, -3, -4, 0, "war 3 -37\r"},    // smaller X, smaller Y
      {0, 0, -3, 4, 0, "war 3 -143\r"},    // smaller X, larger Y: 37 - 180
      {0, 0, 3, 4, 0, "war 3 143\r"},      // larger X, larger Y: 180 - 37
      {0, 0, 4, -3, 0, "war 3 53\r"},
      {5, 5, 5, 1, 0, "war 3 0\r"},        // same X, smaller Y
      {5, 5, 5, 9, 0, "war 3 180\r"},      // same X, larger Y
      {5, 5, 9, 5, 0, "war 3 90\r"},       // same Y, larger X
      {5, 5, 1, 5, 0, "war 3 -90\r"},      // same Y, smaller X
      {5, 5, 1, 5, 100, "war 3 170\r"},    // -90 - 100 brought into range
      {5, 5, 5, 1, -1, "war 3 1\r"},       // heading not yet reported
      // Differences beyond 32 bits still give the right quadrant.
      {-30000, 0, 30000, 0, 0, "war 3 90\r"},
      {30000, 0, -30000, 0, 0, "war 3 -90\r"},
      {INT32_MAX, 0, INT32_MIN, 5, 0, "war 3 -90\r"},
      {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 0, "war 3 45\r"},
  };
  for (const Case& c : cases) {
    SendInit();  // no turn of the case before still awaited
    LockOnSector(c.x, c.y, c.toX, c.toY);
    ship.heading = c.heading;
    SteerToDestination();
    EXPECT_EQ(Sent(), c.sent) << c.x << "," << c.y << " to " << c.toX << "," << c.toY;
  }
}

// On the perimeter (32000 by default), the course the next speed command
// keeps: out through the side the ship stands on, or along it, or in.
TEST_F(AutopilotTest, CourseLeavesThePerimeterOnlyThroughItsOwnSide) {
  // A desired heading other than -1 takes the place of the reported one: at the east edge heading
  // 270 alone leads back in, but with a heading lock on 90 it counts as leaving.
  struct Case {
    int32_t x, y;
    int16_t heading, desiredHeading;
    bool sectorKnown, leaves;
  };
  const Case cases[] = {
      {32000, 0, 90, -1, true, true},       // east edge, heading east
      {32000, 0, 45, -1, true, true},       // and north-east
      {32000, 0, 0, -1, true, false},       // along the edge
      {32000, 0, 180, -1, true, false},     // along it the other way
      {32000, 0, 270, -1, true, false},     // back in
      {32000, 0, 270, 90, true, true},      // the heading lock would take it out
      {0, -32000, 0, -1, true, true},       // north edge (smaller Y), heading north
      {0, -32000, 90, -1, true, false},
      {-32000, 32000, 225, -1, true, true}, // south-west corner
      {-32000, 32000, 45, -1, true, false},
      {31999, 0, 90, -1, true, false},      // not on the edge
      {32000, 0, 90, -1, false, false},     // the sector not known
      {32000, 0, -1, -1, true, false},      // the heading not known
  };
  for (const Case& c : cases) {
    ship.sectorX = c.x;
    ship.sectorY = c.y;
    ship.sectorKnown = c.sectorKnown;
    ship.heading = c.heading;
    ship.desiredHeading = c.desiredHeading;
    EXPECT_EQ(CourseLeavesPerimeter(), c.leaves) << c.x << "," << c.y << " heading " << c.heading;
  }
  // The course to a destination counts, not the heading held.
  LockOnSector(32000, 0, 0, 0);
  // The destination lies due west, so the course leads inward, although a heading of 90 without
  // the lock would leave, as in the first case.
  ship.heading = 90;
  ship.desiredHeading = -1;
  EXPECT_FALSE(CourseLeavesPerimeter());
}

// Takes away one condition at a time: the lock, the known sector, the distance to go. The sent
// bytes are read once at the end, so a command from any of these steps fails the test.
TEST_F(AutopilotTest, SteerToDestinationOnlyWhileTheSectorLockApplies) {
  ship.desiredSpeed = 3;
  LockOnSector(0, 0, 5, 5);
  ship.sectorLock = false;
  SteerToDestination();
  ship.sectorLock = true;
  ship.sectorKnown = false;
  SteerToDestination();
  LockOnSector(5, 5, 5, 5);
  SteerToDestination();  // already there
  ship.sectorKnown = false;
  CheckArrival();  // a sector that is not known is no arrival
  EXPECT_EQ(Sent(), "");
  // CheckArrival would have ended the lock had it taken the equal coordinates for an arrival.
  EXPECT_TRUE(ship.sectorLock);
}

// With no lock on, nothing is sent. The heading lock gives 100 - 10 = 90, and the sector lock,
// with its destination due north, gives 0 - 10 = -10.
TEST_F(AutopilotTest, ResumeAutopilotSteersByTheLockThatIsOn) {
  ship.desiredSpeed = 2;
  ship.heading = 10;
  ResumeAutopilot();
  EXPECT_EQ(Sent(), "");

  ship.desiredHeading = 100;
  ResumeAutopilot();
  // Marks the turn just sent as answered, since one still awaited could hold back the next
  // command.
  HelmTurnAnswered();
  SteerToDesiredHeading();
  EXPECT_EQ(Sent(), "war 2 90\rwar 2 90\r");

  HelmTurnAnswered();
  ship.desiredHeading = kNoHeading;
  // With no desired heading this sends nothing, so the single command expected below comes from
  // the sector lock.
  SteerToDesiredHeading();
  LockOnSector(0, 0, 0, -7);
  ResumeAutopilot();
  EXPECT_EQ(Sent(), "war 2 -10\r");
}

// Arrival at warp takes two calls. The first sends "war 0 0", lowers the desired speed to 0.99 and
// keeps the lock; the second, below warp, sends "imp 0 0" and ends it. Dropping the lock on the
// first call would leave the ship without its final stop.
TEST_F(AutopilotTest, ArrivalAtWarpLeavesWarpThenStopsBelowIt) {
  LockOnSector(4, 4, 4, 4);
  ship.speed = 5;
  ship.motionState = 'W';
  ship.desiredSpeed = 5;
  CheckArrival();
  EXPECT_EQ(Sent(), "war 0 0\r");
  EXPECT_TRUE(ship.sectorLock);
  EXPECT_FLOAT_EQ(ship.desiredSpeed, 0.99f);
  EXPECT_EQ(ToneRecordCount(), 3);

  // No host answers on the loopback, so the test writes the slower speed and the impulse state
  // itself.
  ship.speed = 0.99f;
  ship.motionState = 'I';
  CheckArrival();
  EXPECT_EQ(Sent(), "imp 0 0\r");
  EXPECT_FALSE(ship.sectorLock);
  EXPECT_EQ(ship.desiredSpeed, 0.0f);
  // The recorder is not cleared in between: three tones for each of the two calls.
  EXPECT_EQ(ToneRecordCount(), 6);

  CheckArrival();  // the lock has ended
  EXPECT_EQ(Sent(), "");
}

// ShipStateInit leaves the ship stopped at speed 0. The stop command still goes out, and one call
// is enough to end the lock.
TEST_F(AutopilotTest, ArrivalWhileStoppedEndsTheLockAtOnce) {
  LockOnSector(-2, 8, -2, 8);
  CheckArrival();
  EXPECT_EQ(Sent(), "imp 0 0\r");
  EXPECT_FALSE(ship.sectorLock);
  EXPECT_EQ(ToneRecordCount(), 3);
}

// The sound setting silences the tones alone; the stop command is sent all the same.
TEST_F(AutopilotTest, ArrivalBeepsOnlyWithSound) {
  settings.soundEnabled = 0;
  LockOnSector(1, 1, 1, 1);
  CheckArrival();
  EXPECT_EQ(Sent(), "imp 0 0\r");
  EXPECT_EQ(ToneRecordCount(), 0);
}

// The turn is the bearing less the locked bearing, brought into -179 to 180: 30 - 90 = -60, and
// -170 - 180 = -350 becomes 10. Locks outside that range, such as -180, 181 and the off value,
// send nothing. The loop never resets the send state, so successive reports must each get their
// turn.
TEST_F(AutopilotTest, BearingReportTurnsByTheDifference) {
  ship.desiredSpeed = 1;
  struct Case {
    int16_t lock, bearing;
    const char* sent;
  };
  const Case cases[] = {
      {0, 30, "war 1 30\r"},   {90, 30, "war 1 -60\r"},      {180, -170, "war 1 10\r"},
      {-179, 179, "war 1 -2\r"}, {kBearingLockOff, 30, ""}, {-180, 30, ""},
      {181, 30, ""},
  };
  for (const Case& c : cases) {
    ship.bearingLock = c.lock;
    ship.lastBearing = c.bearing;
    BearingReport();
    EXPECT_EQ(Sent(), c.sent) << c.lock << " " << c.bearing;
  }
}

// A complete number becomes the desired speed. An unfinished "0.", an empty entry or an end with
// FIELD_X takes the reported speed, 2 here. Escape keeps the old value, unless that is negative,
// when the reported speed is used too.
TEST_F(AutopilotTest, DesiredSpeedEntry) {
  struct Case {
    const char* entry;
    FieldEnd end;
    float old;
    float result;
  };
  const float now = 2;  // the ship's reported speed
  const Case cases[] = {
      {"0.35", FIELD_COMPLETE, 0, 0.35f}, {"12", FIELD_COMPLETE, 0, 12},
      {"0", FIELD_COMPLETE, 7, 0},        {"99999", FIELD_COMPLETE, 0, 99999},
      {"0.", FIELD_COMPLETE, 7, now},     {"", FIELD_COMPLETE, 7, now},
      {"3", FIELD_X, 7, now},             {"3", FIELD_ESCAPE, 7, 7},
      {"", FIELD_ESCAPE, -1, now},
  };
  for (const Case& c : cases) {
    ship.speed = now;
    ship.motionState = 'W';
    ship.desiredSpeed = c.old;
    SetDesiredSpeed(c.entry, c.end);
    EXPECT_FLOAT_EQ(ship.desiredSpeed, c.result) << "'" << c.entry << "' end " << c.end;
    // Every way out makes the host take the speed.
    EXPECT_NE(Sent(), "") << "'" << c.entry << "'";
  }
}

// 360 is stored as 0, while 361, an empty entry and FIELD_X switch the heading lock off. Escape
// keeps the old heading, and if there was one it counts as switched on: the other locks go off and
// the turn is sent again.
TEST_F(AutopilotTest, HeadingEntry) {
  struct Case {
    const char* entry;
    FieldEnd end;
    int16_t old;
    int16_t result;
  };
  const Case cases[] = {
      {"90", FIELD_COMPLETE, -1, 90},   {"360", FIELD_COMPLETE, -1, 0},
      {"0", FIELD_COMPLETE, 45, 0},     {"361", FIELD_COMPLETE, 45, -1},
      {"", FIELD_COMPLETE, 45, -1},     {"12", FIELD_X, 45, -1},
      {"12", FIELD_ESCAPE, 45, 45},     {"", FIELD_ESCAPE, -1, -1},
  };
  for (const Case& c : cases) {
    ShipStateInit();
    SendInit();
    ship.desiredSpeed = 4;
    ship.heading = 30;
    ship.desiredHeading = c.old;
    ship.bearingLock = 20;
    LockOnSector(0, 0, 9, 9);
    SetHeadingLock(c.entry, c.end);
    EXPECT_EQ(ship.desiredHeading, c.result) << "'" << c.entry << "' end " << c.end;
    std::string sent = Sent();
    if (c.result >= 0) {
      EXPECT_EQ(ship.bearingLock, kBearingLockOff);
      EXPECT_FALSE(ship.sectorLock);
      // Brings the difference into -179 to 180: for 90 it is 60, and 60 + 179 - 179 gives 60 back;
      // for 0 it is -30. Adding 360 before the second remainder covers negative values, because %
      // keeps the sign in C++.
      EXPECT_EQ(sent, "war 4 " + std::to_string(((c.result - 30 + 179) % 360 + 360) % 360 - 179) + "\r");
    } else {
      // An entry that switches nothing on leaves the other locks alone.
      EXPECT_EQ(ship.bearingLock, 20);
      EXPECT_TRUE(ship.sectorLock);
      EXPECT_EQ(sent, "");
    }
  }
}

// FIELD_Z in either coordinate locks on 0,0, and FIELD_X gives up without a lock. Escape keeps the
// old coordinate, so two escapes lock on the old destination 1,2. A refused entry can still change
// the destination: 32001 is stored though no lock follows, and after a bad X of "-" the Y of 8 is
// still taken.
TEST_F(AutopilotTest, SectorEntry) {
  struct Case {
    const char* x;
    FieldEnd endX;
    const char* y;
    FieldEnd endY;
    int16_t maxCoordinate;
    bool lock;
    int32_t toX, toY;  // destination afterwards
  };
  const Case cases[] = {
      {"20", FIELD_COMPLETE, "0", FIELD_COMPLETE, 32000, true, 20, 0},
      {"-32000", FIELD_COMPLETE, "32000", FIELD_COMPLETE, 32000, true, -32000, 32000},
      {"32001", FIELD_COMPLETE, "0", FIELD_COMPLETE, 32000, false, 32001, 0},
      {"501", FIELD_COMPLETE, "0", FIELD_COMPLETE, 500, false, 501, 0},
      {"-500", FIELD_COMPLETE, "500", FIELD_COMPLETE, 500, true, -500, 500},
      {"", FIELD_Z, "7", FIELD_COMPLETE, 32000, true, 0, 0},  // Y entry skipped
      {"", FIELD_X, "7", FIELD_COMPLETE, 32000, false, 1, 2},
      {"9", FIELD_COMPLETE, "", FIELD_X, 32000, false, 9, 2},
      {"9", FIELD_COMPLETE, "", FIELD_Z, 32000, true, 0, 0},
      {"", FIELD_ESCAPE, "8", FIELD_COMPLETE, 32000, true, 1, 8},
      {"", FIELD_ESCAPE, "", FIELD_ESCAPE, 32000, true, 1, 2},
      {"-", FIELD_COMPLETE, "8", FIELD_COMPLETE, 32000, false, 1, 8},
      {"5", FIELD_COMPLETE, "", FIELD_COMPLETE, 32000, false, 5, 2},
  };
  for (const Case& c : cases) {
    ShipStateInit();
    SendInit();
    settings.maxCoordinate = c.maxCoordinate;
    ship.sectorKnown = true;
    // 50,50 is the destination of no case, so a lock that goes on has to steer and cannot count as
    // an arrival.
    ship.sectorX = 50;
    ship.sectorY = 50;
    ship.destinationX = 1;
    ship.destinationY = 2;
    // Both other locks start switched on, so that a new sector lock can be seen to end them and a
    // refused one to leave the heading lock alone.
    ship.desiredHeading = 100;
    ship.bearingLock = 20;
    SetSectorLock(c.x, c.endX, c.y, c.endY);
    std::string label = std::string("'") + c.x + "' '" + c.y + "'";
    EXPECT_EQ(ship.sectorLock, c.lock) << label;
    EXPECT_EQ(ship.destinationX, c.toX) << label;
    EXPECT_EQ(ship.destinationY, c.toY) << label;
    if (c.lock) {
      EXPECT_EQ(ship.desiredHeading, kNoHeading) << label;
      EXPECT_EQ(ship.bearingLock, kBearingLockOff) << label;
      EXPECT_NE(Sent(), "") << label;
    } else {
      EXPECT_EQ(ship.desiredHeading, 100) << label;
      EXPECT_EQ(Sent(), "") << label;
    }
  }
}

// The ship is below warp, so the arrival needs just the one stop, and the lock has ended by the
// time SetSectorLock returns.
TEST_F(AutopilotTest, SectorEntryAtThePresentSectorStopsAtOnce) {
  ship.sectorKnown = true;
  ship.sectorX = 3;
  ship.sectorY = -4;
  ship.speed = 0.5f;
  ship.desiredSpeed = 0.5f;
  ship.motionState = 'I';
  SetSectorLock("3", FIELD_COMPLETE, "-4", FIELD_COMPLETE);
  EXPECT_EQ(Sent(), "imp 0 0\r");  // no steering, only the stop
  EXPECT_FALSE(ship.sectorLock);
  EXPECT_EQ(ToneRecordCount(), 3);
}

// Valid bearings run from -179 to 180, and 0 is one of them, which is why "off" needs a value
// outside the range. Refused entries and FIELD_X switch the lock off; Escape keeps it. Nothing is
// sent, because the turn depends on a bearing that BearingReport uses later.
TEST_F(AutopilotTest, BearingEntrySendsNothing) {
  struct Case {
    const char* entry;
    FieldEnd end;
    int16_t old;
    int16_t result;
  };
  const Case cases[] = {
      {"-45", FIELD_COMPLETE, kBearingLockOff, -45}, {"180", FIELD_COMPLETE, kBearingLockOff, 180},
      {"0", FIELD_COMPLETE, 30, 0},                  {"181", FIELD_COMPLETE, 30, kBearingLockOff},
      {"-180", FIELD_COMPLETE, 30, kBearingLockOff}, {"-", FIELD_COMPLETE, 30, kBearingLockOff},
      {"12", FIELD_X, 30, kBearingLockOff},          {"12", FIELD_ESCAPE, 30, 30},
      {"", FIELD_ESCAPE, kBearingLockOff, kBearingLockOff},
  };
  for (const Case& c : cases) {
    ShipStateInit();
    ship.bearingLock = c.old;
    ship.desiredHeading = 100;
    LockOnSector(0, 0, 9, 9);
    SetBearingLock(c.entry, c.end);
    EXPECT_EQ(ship.bearingLock, c.result) << "'" << c.entry << "' end " << c.end;
    bool on = c.result != kBearingLockOff;
    EXPECT_EQ(ship.desiredHeading, on ? kNoHeading : 100);
    // The sector lock set above survives exactly when no bearing lock results.
    EXPECT_EQ(ship.sectorLock, !on);
    EXPECT_EQ(Sent(), "");
  }
}

// The entry functions switch the other locks off, so the fields are set directly to have all three
// on at once.
TEST_F(AutopilotTest, AutopilotOffClearsEveryLockQuietly) {
  ship.bearingLock = 10;
  ship.desiredHeading = 10;
  ship.sectorLock = true;
  AutopilotOff();
  EXPECT_EQ(ship.bearingLock, kBearingLockOff);
  EXPECT_EQ(ship.desiredHeading, kNoHeading);
  EXPECT_FALSE(ship.sectorLock);
  EXPECT_EQ(Sent(), "");
}

}  // namespace
