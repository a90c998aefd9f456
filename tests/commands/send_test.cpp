/*
 * Checks how command text, speeds and turns become lines for the host, by comparing the bytes that
 * a loopback port records. The tests write the global ship state directly, call a function under
 * test and take what was sent. The speed and turn keys first change the desired speed, or the
 * desired heading if that lock is on, and then send a helm command made from the result. Taking
 * the bytes empties the record, so output left untaken is added to that of the next call. Turns
 * sent stay awaited until HelmTurnAnswered is called, and ApplySpeedOnReport holds its steering
 * until then.
 */
#include "commands/send.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/uart.h"
#include "serial/port.h"
#include "state/settings.h"
#include "state/ship_state.h"
#include "support/screen_fixture.h"

namespace {

class SendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshScreen(50);
    SettingsDefaults();
    ShipStateInit();
    SendInit();
    // Loopback is chosen before the port is opened, so that the bytes go to a record and not to a
    // serial line.
    UartUseLoopback(true);
    PortInit();
    PortOpen(1);
  }
  void TearDown() override { PortClose(); }

  static std::string Sent() { return UartLoopbackTakeSent(); }
  // Steps such as 0.11 have no exact float value, so speeds are compared as whole thousandths:
  // 0.33f becomes 330.
  static long Thousandths(float v) { return std::lround(static_cast<double>(v) * 1000); }
};

TEST_F(SendTest, SendCommandTurnsMarkersIntoCarriageReturns) {
  struct Case {
    std::string text;
    std::string sent;
  };
  // Each ^M becomes one carriage return, but markers at the end merge with the closing one:
  // "flu^M^M" ends in a single return. The replaced text is not searched again, so "^^MM" keeps
  // its outer ^ and M. A lower-case ^m is plain text.
  const Case cases[] = {
      {"", "\r"},
      {"flu", "flu\r"},
      {"flu^M", "flu\r"},
      {"flu^Mclo on", "flu\rclo on\r"},
      {"flu^M^M", "flu\r"},
      {"^M", "\r"},
      {"^M^M", "\r"},
      {"a\r", "a\r"},
      {"^^MM", "^\rM\r"},
      {"a^", "a^\r"},
      {"m^m", "m^m\r"},
      // Cut to 255 first: the marker then stands at the very end.
      {std::string(253, 'a') + "^Mxyz", std::string(253, 'a') + "\r"},
      {std::string(300, 'b'), std::string(255, 'b') + "\r"},
  };
  for (const Case& c : cases) {
    SendCommand(c.text.c_str());
    EXPECT_EQ(Sent(), c.sent) << "text: " << c.text;
  }
}

TEST_F(SendTest, SendHelmChoosesTheSpeedWordAndNormalisesTheTurn) {
  struct Case {
    // The desired speed picks the word and the present one can overrule it: an impulse speed
    // wanted at warp 1 or more sends "war 0" first. Warp is cut to a whole number, 5.9 to 5;
    // impulse goes out in hundredths, 0.35 as 35.
    float desired, now;
    // Decides only when the desired speed is 0: O and M turn with "rot", W stops with "war 0" and
    // the others with "imp 0".
    char motion;
    // The extremes of the type have to wrap too: 32767 - 91 * 360 = 7, and -32768 + 91 * 360 = -8.
    int16_t turn;
    const char* sent;  // nullptr: nothing is sent
  };
  const Case cases[] = {
      {5, 0, 'S', 270, "war 5 -90\r"},
      {5.9f, 2, 'W', 0, "war 5 0\r"},
      {1, -4, 'S', 0, "war 1 0\r"},
      {99999, 0, 'S', 0, "war 99999 0\r"},
      {0.35f, 0.2f, 'I', 0, "imp 35 0\r"},
      {0.5f, 3, 'W', 0, "war 0 0\r"},
      {0.5f, 1, 'W', 0, "war 0 0\r"},
      {0.5f, -2, 'I', 0, "imp 50 0\r"},
      {0.125f, 0, 'S', 0, "imp 12 0\r"},  // a half goes to even
      {0.875f, 0, 'S', 0, "imp 88 0\r"},
      {0.99f, 0.5f, 'I', 0, "imp 99 0\r"},
      {0, 2, 'W', 0, "war 0 0\r"},
      {0, 0.5f, 'I', 0, "imp 0 0\r"},
      {0, 0, 'O', 45, "rot 45\r"},
      {0, 0, 'M', -10, "rot -10\r"},
      {0, 0, 'I', 0, "imp 0 0\r"},
      {0, 0, 'S', 0, "imp 0 0\r"},
      {0, 0, 'W', 0, "war 0 0\r"},
      // Turns come out in -179..180.
      {5, 0, 'S', 540, "war 5 180\r"},
      {5, 0, 'S', -180, "war 5 180\r"},
      {5, 0, 'S', 181, "war 5 -179\r"},
      {5, 0, 'S', -179, "war 5 -179\r"},
      {5, 0, 'S', 180, "war 5 180\r"},
      {5, 0, 'S', -360, "war 5 0\r"},
      {5, 0, 'S', 32767, "war 5 7\r"},
      {5, 0, 'S', -32768, "war 5 -8\r"},
      // No speed word for these: nothing goes out.
      {-1, 0, 'S', 0, nullptr},
      {0, -3, 'S', 0, nullptr},
  };
  for (const Case& c : cases) {
    ship.desiredSpeed = c.desired;
    ship.speed = c.now;
    ship.motionState = c.motion;
    SendHelm(c.turn);
    std::string expected = c.sent ? c.sent : "";
    EXPECT_EQ(Sent(), expected) << "D " << c.desired << " N " << c.now << " " << c.motion << " turn " << c.turn;
    // commandBuffer holds the last command without its carriage return. It is not looked at when
    // nothing was sent.
    if (c.sent) {
      EXPECT_EQ(std::string(commandBuffer) + "\r", expected);
    }
  }
}

TEST_F(SendTest, FasterClimbsTheLadderAndSendsEachStep) {
  // Nine steps of 0.11 up to 0.99, then warp 1 and whole warps.
  const long ladder[] = {110, 220, 330, 440, 550, 660, 770, 880, 990, 1000, 2000, 3000};
  for (long step : ladder) {
    Faster();
    EXPECT_EQ(Thousandths(ship.desiredSpeed), step);
  }
  // Stopped ship, so each impulse step went out as "imp"; warp as "war".
  std::string sent = Sent();
  // Nothing was taken inside the loop, so this string holds all twelve commands; the first is nine
  // bytes long with its return.
  EXPECT_EQ(sent.substr(0, 9), "imp 11 0\r");
  EXPECT_NE(sent.find("imp 99 0\rwar 1 0\rwar 2 0\rwar 3 0\r"), std::string::npos) << sent;
}

TEST_F(SendTest, SlowerDescendsTheLadder) {
  ship.desiredSpeed = 3;
  // The second 0 shows that Slower stops at the bottom and does not go negative.
  const long ladder[] = {2000, 1000, 990, 880, 770, 660, 550, 440, 330, 220, 110, 0, 0};
  for (long step : ladder) {
    Slower();
    EXPECT_EQ(Thousandths(ship.desiredSpeed), step);
  }
}

TEST_F(SendTest, SpeedKeysAtTheEdgesOfTheLadder) {
  struct Case {
    void (*key)();
    const char* name;
    float from;
    float to;
  };
  // A step does not jump over the border between impulse and warp: 0.9 goes to 0.99 and not to
  // 1.01, and 1.7 down to 0.99. Broken warps land on whole ones, 1.5 up to 2 and 2.5 down to 1.
  // Faster leaves 0.995 alone, as it lies between the two ranges, and negative speeds stay as they
  // are.
  const Case cases[] = {
      {Faster, "Faster", 0.88f, 0.99f},    {Faster, "Faster", 0.99f, 1},
      {Faster, "Faster", 1.5f, 2},         {Faster, "Faster", 99999, 99999},
      {Faster, "Faster", 99998.5f, 99999}, {Faster, "Faster", 0.995f, 0.995f},
      {Faster, "Faster", 0.9f, 0.99f},     {Faster, "Faster", -2, -2},
      {Slower, "Slower", 1, 0.99f},        {Slower, "Slower", 1.7f, 0.99f},
      {Slower, "Slower", 2.5f, 1},         {Slower, "Slower", 0.11f, 0},
      {Slower, "Slower", 0.05f, 0},        {Slower, "Slower", 0, 0},
      {Slower, "Slower", 0.5f, 0.39f},     {Slower, "Slower", -2, -2},
      {WarpToggle, "Warp", 3, 0},          {WarpToggle, "Warp", 0.5f, 1},
      {WarpToggle, "Warp", 0, 1},          {ImpulseToggle, "Impulse", 4, 0.99f},
      {ImpulseToggle, "Impulse", 0, 0.99f}, {ImpulseToggle, "Impulse", 0.5f, 0},
      {ImpulseToggle, "Impulse", -1, -1},
  };
  for (const Case& c : cases) {
    ship.desiredSpeed = c.from;
    c.key();
    EXPECT_EQ(Thousandths(ship.desiredSpeed), Thousandths(c.to)) << c.name << " from " << c.from;
  }
}

TEST_F(SendTest, TogglesSendWhatTheShipCanTakeNow) {
  ship.desiredSpeed = 4;
  ship.speed = 4;
  ship.motionState = 'W';
  ImpulseToggle();
  // The desired speed is now 0.99, but at warp 4 the ship first has to drop out of warp, so "war
  // 0" goes out.
  EXPECT_EQ(Sent(), "war 0 0\r");

  ship.desiredSpeed = 0.5f;
  ship.speed = 0.5f;
  ship.motionState = 'I';
  WarpToggle();
  EXPECT_EQ(Sent(), "war 1 0\r");
}

TEST_F(SendTest, TurnKeysWithoutHeadingLockTurnRelativeToTheNose) {
  ship.desiredSpeed = 5;
  struct Case {
    int16_t direction;
    const char* sent;
  };
  const Case keypad[] = {{0, "war 5 0\r"},      {45, "war 5 45\r"},   {90, "war 5 90\r"},
                         {135, "war 5 135\r"},  {180, "war 5 180\r"}, {225, "war 5 -135\r"},
                         {270, "war 5 -90\r"},  {315, "war 5 -45\r"}};
  for (const Case& c : keypad) {
    TurnToward(c.direction);
    EXPECT_EQ(Sent(), c.sent) << c.direction;
  }
  const Case ctrl[] = {{1, "war 5 1\r"}, {-1, "war 5 -1\r"}, {15, "war 5 15\r"}, {-30, "war 5 -30\r"}};
  for (const Case& c : ctrl) {
    TurnBy(c.direction);
    EXPECT_EQ(Sent(), c.sent) << c.direction;
  }
  // None of these keys may switch the heading lock on; they only turn the ship.
  EXPECT_EQ(ship.desiredHeading, kNoHeading);
}

TEST_F(SendTest, TurnKeysWithHeadingLockMoveTheDesiredHeading) {
  ship.desiredSpeed = 5;
  struct Case {
    bool by;  // Ctrl key (relative) or keypad (absolute)
    int16_t desired, heading, arg;
    int16_t newDesired;
    const char* sent;
  };
  // The new desired heading is wrapped to 0..359 and the turn taken from the ship's heading: 350 +
  // 30 gives 20, and 20 - 340 = -320 goes out as 40. The keypad rows ignore the old desired
  // heading altogether.
  const Case cases[] = {
      {true, 350, 340, 30, 20, "war 5 40\r"},
      {true, 10, 10, -15, 355, "war 5 -15\r"},
      {true, 0, 0, -1, 359, "war 5 -1\r"},
      {true, 359, 0, 1, 0, "war 5 0\r"},
      {false, 10, 90, 180, 180, "war 5 90\r"},
      {false, 10, 90, 270, 270, "war 5 180\r"},
      {false, 0, -1, 90, 90, "war 5 91\r"},  // heading not yet reported
  };
  for (const Case& c : cases) {
    ship.desiredHeading = c.desired;
    ship.heading = c.heading;
    if (c.by)
      TurnBy(c.arg);
    else
      TurnToward(c.arg);
    EXPECT_EQ(ship.desiredHeading, c.newDesired) << c.desired << " " << c.arg;
    EXPECT_EQ(Sent(), c.sent) << c.desired << " " << c.arg;
  }
}

TEST_F(SendTest, ApplySpeedAddsTheAutopilotsCourse) {
  ship.desiredSpeed = 2;
  ship.heading = 90;
  ApplySpeed();
  EXPECT_EQ(Sent(), "war 2 0\r");

  ship.desiredHeading = 45;
  ApplySpeed();
  EXPECT_EQ(Sent(), "war 2 -45\r");
  HelmTurnAnswered();

  // The sector lock wins over the heading while it applies.
  ship.sectorLock = true;
  ship.sectorKnown = true;
  ship.sectorX = 0;
  ship.sectorY = 0;
  ship.destinationX = 0;
  ship.destinationY = 9;
  ApplySpeed();
  // Y grows southward, so 0 9 lies on course 180 from 0 0, and 180 - 90 = 90.
  EXPECT_EQ(Sent(), "war 2 90\r");
  HelmTurnAnswered();

  // At the destination it no longer applies.
  ship.sectorY = 9;
  ApplySpeed();
  EXPECT_EQ(Sent(), "war 2 -45\r");

  // With that turn still awaited the player's speed change steers all the
  // same, from the heading held; a report's goes out alone, as a course
  // from that heading would repeat the turn.
  ship.desiredSpeed = 3;
  ApplySpeed();
  EXPECT_EQ(Sent(), "war 3 -45\r");
  ApplySpeedOnReport();
  EXPECT_EQ(Sent(), "war 3 0\r");
  HelmTurnAnswered();
  ApplySpeedOnReport();
  // Two turns were awaited, one from each of the two ApplySpeed calls before, so after a single
  // answer the report still goes out without steering.
  EXPECT_EQ(Sent(), "war 3 0\r");
  HelmTurnAnswered();
  ship.heading = 0;
  ApplySpeedOnReport();
  // With both turns answered it steers again, from the new heading: 45 - 0 = 45.
  EXPECT_EQ(Sent(), "war 3 45\r");
}

}  // namespace
