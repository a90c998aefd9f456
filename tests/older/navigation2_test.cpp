#include "older/navigation2.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/autopilot.h"
#include "commands/send.h"
#include "older/frame2.h"
#include "older/galaxy.h"
#include "older/ship2.h"
#include "platform/keys.h"
#include "platform/tone.h"
#include "platform/uart.h"
#include "platform/video.h"
#include "screen/windows.h"
#include "serial/port.h"
#include "state/settings.h"
#include "state/ship_state.h"
#include "support/edition_guard.h"
#include "support/screen_fixture.h"

namespace {

class Navigation2Test : public ::testing::Test {
 protected:
  EditionGuard older{kEdition2};  // the shared autopilot on this edition's forms
  void SetUp() override {
    VideoReset(25);
    SetUpWindows(kWindowTable2, kWindowCount2);
    RestoreWindow(windowRecords[7]);  // the panel window, as the prompt leaves it
    SettingsDefaults();
    GalaxyDefaults();
    ShipStateInit();
    OlderShipInit();
    ship.heading = 0;
    ship.desiredSpeed = 3;
    SendInit();
    UartUseLoopback(true);
    PortInit();
    PortOpen(1);
    ToneRecordClear();
    KeyQueueClear();
  }
  void TearDown() override { PortClose(); }

  static std::string Sent() { return UartLoopbackTakeSent(); }
  static int Beeps() {
    int n = 0;
    for (int i = 0; i < ToneRecordCount(); i++)
      if (ToneRecordAt(i).kind == TONE_STEADY && ToneRecordAt(i).fromHz == 500) n++;
    return n;
  }
  static void Type(const char* keys) {
    for (const char* k = keys; *k; k++) KeyPush(static_cast<uint8_t>(*k));
  }
};

TEST_F(Navigation2Test, SteersByTheGalaxysWrap) {
  ship2.currentSector = 101;
  ship2.destinationSector = 499;
  galaxy.galaxyWraps = 1;
  SteerToDestination2();
  EXPECT_EQ(Sent(), "war 3 -27\r");
  HelmTurnAnswered();
  galaxy.galaxyWraps = 0;
  ship.heading = 90;
  SteerToDestination2();
  EXPECT_EQ(Sent(), "war 3 43\r");  // 133 - 90
  HelmTurnAnswered();
  // Nothing without a destination, an unknown sector, or at the goal.
  for (int16_t current : {kNoSector, static_cast<int16_t>(499)}) {
    ship2.currentSector = current;
    SteerToDestination2();
  }
  ship2.currentSector = 101;
  ship2.destinationSector = kNoSector;
  SteerToDestination2();
  EXPECT_EQ(Sent(), "");
}

TEST_F(Navigation2Test, ArrivalLeavesWarpThenStops) {
  ship2.currentSector = 250;
  ship2.destinationSector = 250;
  ship.speed = 5;
  CheckArrival2();
  EXPECT_EQ(Sent(), "war 0 0\r");
  EXPECT_EQ(ship2.destinationSector, 250);  // still locked, at impulse 99
  EXPECT_FLOAT_EQ(ship.desiredSpeed, 0.99f);
  ship.speed = 0.99f;
  CheckArrival2();
  EXPECT_EQ(Sent(), "imp 0 0\r");
  EXPECT_EQ(ship2.destinationSector, kNoSector);
  EXPECT_EQ(Beeps(), 6);
  CheckArrival2();  // the lock is over
  EXPECT_EQ(Sent(), "");
}

TEST_F(Navigation2Test, ResumeAndSpeedFollowTheSectorLock) {
  ship2.currentSector = 100;
  ship2.destinationSector = 105;
  ResumeAutopilot();
  EXPECT_EQ(Sent(), "war 3 180\r");
  // Until that turn is answered, the reports' steering waits and their
  // speed goes alone.
  SteerOnSectorChange();
  SteerToDestinationOnReport();
  ResumeAutopilotOnReport();
  ApplySpeedOnReport();
  EXPECT_EQ(Sent(), "war 3 0\r");
  HelmTurnAnswered();
  ApplySpeed();
  EXPECT_EQ(Sent(), "war 3 180\r");
  HelmTurnAnswered();
  // No known sector: no course, but the speed still goes out.
  ship2.currentSector = kNoSector;
  ResumeAutopilot();
  EXPECT_EQ(Sent(), "");
  ApplySpeed();
  EXPECT_EQ(Sent(), "war 3 0\r");
  // Without a destination the locked heading steers.
  ship2.destinationSector = kNoSector;
  ship.desiredHeading = 45;
  ResumeAutopilot();
  EXPECT_EQ(Sent(), "war 3 45\r");
}

TEST_F(Navigation2Test, EdgeBeepsOnceOnArrivalAndNotWhereTheGalaxyWraps) {
  ship2.currentSector = 100;
  CheckEdge();
  CheckEdge();
  EXPECT_TRUE(ship2.atEdge);
  EXPECT_EQ(Beeps(), 1);
  ship2.currentSector = 121;
  CheckEdge();
  EXPECT_FALSE(ship2.atEdge);
  ship2.currentSector = kNoSector;
  CheckEdge();
  EXPECT_FALSE(ship2.atEdge);
  galaxy.galaxyWraps = 1;
  ship2.currentSector = 100;
  CheckEdge();
  EXPECT_FALSE(ship2.atEdge);
  EXPECT_EQ(Beeps(), 1);
}

TEST_F(Navigation2Test, DestinationEntry) {
  struct Case {
    int16_t before;
    const char* keys;  // the entry must end by itself or on its last key
    int16_t after;
    const char* shown;  // the field after the entry
  };
  const Case cases[] = {
      {kNoSector, "456", 456, " 456 "},      // three digits end it with highest 499
      {kNoSector, "0", kNoSector, "   0 "},  // ends at once; 0 is outside
      {kNoSector, "z", 290, "     "},        // the neutral zone
      {300, "12x", kNoSector, "  12 "},      // X clears
      {300, "4\x1b", 300, "   4 "},         // Esc keeps the one before
      {kNoSector, "45\x08\x08" "2a50", 250, " 250 "},  // Backspace; other keys ignored
      {kNoSector, "12\r", kNoSector, "  12 "},  // outside the galaxy
      {kNoSector, "\r", kNoSector, "     "},    // nothing typed
      {kNoSector, "099", kNoSector, "   0 "},    // "0" ends before the 9s
  };
  for (const Case& c : cases) {
    ship2.destinationSector = c.before;
    ship2.currentSector = 120;
    Type(c.keys);
    EditDestination();
    EXPECT_EQ(KeyQueueLength(), c.keys == std::string("099") ? 2 : 0) << c.keys;
    KeyQueueClear();
    EXPECT_EQ(ship2.destinationSector, c.after) << c.keys;
    EXPECT_EQ(ScreenText(21, 49 + 12, 49 + 16), c.shown) << c.keys;
    Sent();
  }
}

TEST_F(Navigation2Test, DestinationEntryTakesFiveDigitsInALargeGalaxy) {
  galaxy.lowestSector = 10000;
  galaxy.highestSector = 19999;
  Type("12345");
  EditDestination();
  EXPECT_EQ(ship2.destinationSector, 12345);
  EXPECT_EQ(ScreenText(21, 61, 65), "12345");
  // A number beyond the 16-bit range does not wrap into the galaxy.
  galaxy.highestSector = 65535;
  galaxy.lowestSector = 0;
  Type("65535");
  EditDestination();
  EXPECT_EQ(ship2.destinationSector, kNoSector);
}

TEST_F(Navigation2Test, SettingADestinationTakesOverTheAutopilot) {
  ship2.currentSector = 100;
  ship.bearingLock = 30;
  ship.desiredHeading = 10;
  Type("105");
  EditDestination();
  EXPECT_EQ(ship.bearingLock, kBearingLockOff);
  EXPECT_EQ(ship.desiredHeading, kNoHeading);
  EXPECT_EQ(Sent(), "war 3 180\r");
  // The sector the ship is in: no turn, the arrival stops it at once.
  ship.speed = 0;
  Type("100");
  EditDestination();
  EXPECT_EQ(Sent(), "imp 0 0\r");
  EXPECT_EQ(ship2.destinationSector, kNoSector);
}

TEST_F(Navigation2Test, TargetsFollowTheLastShip) {
  struct Case {
    char last, before, chosen, after;
  };
  const Case cases[] = {
      {'K', 'A', 'M', 'K'}, {'K', 'A', 'C', 'C'}, {'K', 'A', '#', 'A'}, {'*', 'A', '#', '#'},
      {'*', 'A', 'Q', 'Q'}, {'K', 'A', '*', 'A'}, {'K', 'A', 'a', 'A'}, {'*', 'A', '*', 'A'},
  };
  for (const Case& c : cases) {
    galaxy.lastShipLetter = c.last;
    ship.target = c.before;
    SetTarget(c.chosen);
    EXPECT_EQ(ship.target, c.after) << c.last << " " << c.chosen;
  }
  // The last ship changing from '*' to 'F' brings a special target back.
  galaxy.lastShipLetter = 'F';
  ship.target = '$';
  FitTargetToLastShip();
  EXPECT_EQ(ship.target, 'F');
  ship.target = 'C';
  FitTargetToLastShip();
  EXPECT_EQ(ship.target, 'C');
  galaxy.lastShipLetter = '*';
  TargetFromLastShip();
  EXPECT_EQ(ship.target, 'Z');
}

TEST_F(Navigation2Test, NeutralZoneIsTheConfiguredSector) {
  ship2.currentSector = 290;
  EXPECT_TRUE(InNeutralZone());
  ship2.currentSector = 291;
  EXPECT_FALSE(InNeutralZone());
  galaxy.neutralZone = 65535;  // never equal to an unknown sector
  ship2.currentSector = kNoSector;
  EXPECT_FALSE(InNeutralZone());
}

}  // namespace
