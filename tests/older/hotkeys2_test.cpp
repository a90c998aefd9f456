#include "older/hotkeys2.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/send.h"
#include "older/prompts2.h"
#include "older_fixture.h"
#include "state/flags.h"

namespace {

enum : uint8_t {
  kAltE = 18, kAltR = 19, kAltT = 20, kAltU = 22, kAltP = 25, kAltA = 30, kAltS = 31, kAltD = 32,
  kAltG = 34, kAltH = 35, kAltJ = 36, kAltK = 37, kAltL = 38, kAltZ = 44, kAltX = 45, kAltC = 46,
  kAltN = 49, kAltM = 50, kAltEquals = 131,
};

class Keys2Test : public ::testing::Test {
 protected:
  void SetUp() override { FreshOlderScreen(); }
  void TearDown() override { OlderTearDown(); }

  // Every key handled as the main loop would, one a pass.
  static void Press(uint8_t scan) {
    KeyPushExtended(scan);
    HandleKey();
  }
  // Keys a field editor reads itself are taken within the pass that
  // opened it.
  static void Answer(const char* keys) {
    for (const char* k = keys; *k; k++) KeyPush(static_cast<uint8_t>(*k));
    while (KeyQueueLength() > 0) HandleKey();
  }
  static int Sweeps(int fromHz) {
    int n = 0;
    for (int i = 0; i < ToneRecordCount(); i++)
      if (ToneRecordAt(i).kind == TONE_SWEEP && ToneRecordAt(i).fromHz == fromHz) n++;
    return n;
  }
  static int Rising() { return Sweeps(200); }
  static int Falling() { return Sweeps(4500); }
};

TEST_F(Keys2Test, KeysThatSendOneCommand) {
  struct Case {
    uint8_t scan;
    bool cloaked;
    const char* sent;
  };
  const Case cases[] = {
      {kAltS, false, "shi\r"},
      {kAltC, true, "clo\r"},
      {kAltL, false, "sca sh Z\r"},
      {kAltEquals, false, "sca hy\r"},
      {kAltT, false, "tor Z\rtor Z\rtor Z\rshi\r"},
      {kAltT, true, "clo\rtor Z\rtor Z\rtor Z\rshi\rclo\r"},
      {kAltD, false, "dec\rdec\rdec\r"},
      {kAltD, true, "clo\rdec\rdec\rdec\rclo\r"},  // no empty command before the last
      {kAltG, false, ""},
      {kAltJ, false, ""},
      {kAltZ, false, ""},
      {kAltN, false, ""},
  };
  for (const Case& c : cases) {
    ship.cloakOn = c.cloaked;
    Press(c.scan);
    EXPECT_EQ(SentToHost(), c.sent) << int(c.scan);
  }
  EXPECT_EQ(ToneRecordCount(), 0);
}

TEST_F(Keys2Test, WeaponsAreRefusedInTheNeutralZone) {
  ship2.currentSector = 290;
  Press(kAltT);
  EXPECT_EQ(SentToHost(), "");
  EXPECT_EQ(ToneRecordCount(), 0);  // not even a sound
  Press(kAltP);
  EXPECT_EQ(ship.fireMode, 'D');
  Press(kAltM);
  EXPECT_FALSE(ship.missileVolleyArmed);
  EXPECT_EQ(Falling(), 2);
  EXPECT_EQ(SentToHost(), "");
  // One sector on, everything arms and scans the target.
  ship2.currentSector = 291;
  ship.target = 'C';
  Press(kAltP);
  EXPECT_EQ(ship.fireMode, 'P');
  Press(kAltH);
  EXPECT_EQ(ship.fireMode, 'H');
  Press(kAltM);
  EXPECT_TRUE(ship.missileVolleyArmed);
  EXPECT_EQ(SentToHost(), "sca sh C\rsca sh C\rsca sh C\r");
  EXPECT_EQ(Rising(), 3);
  Press(kAltH);  // again: disarmed
  Press(kAltM);
  EXPECT_EQ(ship.fireMode, 'D');
  EXPECT_FALSE(ship.missileVolleyArmed);
  EXPECT_EQ(Falling(), 4);
  EXPECT_EQ(SentToHost(), "");
}

TEST_F(Keys2Test, AllShipsScansUpToTheTarget) {
  ship.target = 'C';
  Press(kAltU);
  EXPECT_EQ(SentToHost(), "sca sh A\rsca sh B\rsca sh C\r");
  ship.target = '#';
  Press(kAltU);
  std::string sent = SentToHost();
  std::string expected;
  for (char c = 'A'; c <= 'Z'; c++) expected += std::string("sca sh ") + c + "\r";
  for (char c = '!'; c <= ')'; c++) expected += std::string("sca sh ") + c + "\r";
  EXPECT_EQ(sent, expected);  // 35 scans
  ship.target = ' ';
  Press(kAltU);
  EXPECT_EQ(SentToHost(), "");
}

TEST_F(Keys2Test, PromptsAndTheirAnswers) {
  struct Case {
    uint8_t scan;
    const char* text;     // the prompt opened
    const char* answer;   // keys typed to it
    const char* sent;
  };
  const Case cases[] = {
      {kAltR, "Report:  Navigational/Systems/Accounting", "n", "rep nav\r"},
      {kAltR, "Report:  Navigational/Systems/Accounting", "a", "rep acc\r"},
      {kAltR, "Report:  Navigational/Systems/Accounting", "i", ""},  // no inventory here
      {kAltK, "Change:  Planet/Target/Spread", "d", ""},            // no mine delay
      {kAltE, "Encrypt to:  A..Z/*", "b", ""},
      {kAltX, "Do you really want to quit?", "n", ""},
  };
  for (const Case& c : cases) {
    Press(c.scan);
    EXPECT_STREQ(promptText, c.text);
    Answer(c.answer);
    EXPECT_EQ(promptState, 0) << c.text;
    EXPECT_EQ(SentToHost(), c.sent) << c.text;
  }
  EXPECT_STREQ(commandLine, "{*}b");  // the encrypt prompt's marker and addressee
  EXPECT_FALSE(exitRequested);
  Press(kAltX);
  Answer("y");
  EXPECT_TRUE(exitRequested);
}

TEST_F(Keys2Test, ChangePrompt) {
  galaxy.lastShipLetter = 'K';
  Press(kAltK);
  Answer("t");
  EXPECT_STREQ(promptText, "Change Target to:  A..K");
  Answer("m");
  EXPECT_EQ(ship.target, 'K');  // beyond the last ship
  Press(kAltK);
  Answer("tc");
  EXPECT_EQ(ship.target, 'C');
  EXPECT_EQ(SentToHost(), "");  // choosing a target sends nothing
  Press(kAltK);
  Answer("p");
  EXPECT_STREQ(promptText, "Change Planet to:  1..3");
  Answer("3");
  EXPECT_EQ(ship.planet, '3');
  Press(kAltK);
  Answer("p4");
  EXPECT_EQ(ship.planet, '3');
  Press(kAltK);
  Answer("s5");
  EXPECT_EQ(ship.phaserSpread, '5');
  EXPECT_EQ(promptState, 0);
}

TEST_F(Keys2Test, AutopilotEditorsAtTheirPlaces) {
  ship2.currentSector = 100;
  // Warp: "1" "2" CR in the New column of the Warp row.
  Press(kAltA);
  EXPECT_STREQ(promptText, "Autopilot: Warp/Heading/Sector/Bearing/X");
  Answer("w12\r");
  EXPECT_FLOAT_EQ(ship.desiredSpeed, 12);
  EXPECT_EQ(SentToHost(), "war 12 0\r");
  EXPECT_EQ(PanelText(13, 3, 5), "12.00");
  // Sector: three digits end the entry; the autopilot turns to it.
  Press(kAltA);
  Answer("s105");
  EXPECT_EQ(ship2.destinationSector, 105);
  EXPECT_EQ(SentToHost(), "war 12 180\r");
  EXPECT_EQ(PanelText(13, 5, 5), " 105 ");
  HelmTurnAnswered();
  // A heading lock ends the sector lock.
  Press(kAltA);
  Answer("h90\r");
  EXPECT_EQ(ship.desiredHeading, 90);
  EXPECT_EQ(ship2.destinationSector, kNoSector);
  EXPECT_EQ(SentToHost(), "war 12 90\r");
  EXPECT_EQ(PanelText(14, 4, 3), " 90");
  // A bearing lock ends the heading lock; nothing is sent yet.
  Press(kAltA);
  Answer("b-45\r");
  EXPECT_EQ(ship.bearingLock, -45);
  EXPECT_EQ(ship.desiredHeading, kNoHeading);
  EXPECT_EQ(PanelText(13, 6, 4), " -45");
  EXPECT_EQ(SentToHost(), "");
  // X: every lock off.
  ship2.destinationSector = 200;
  Press(kAltA);
  Answer("x");
  EXPECT_EQ(ship.bearingLock, kBearingLockOff);
  EXPECT_EQ(ship2.destinationSector, kNoSector);
  EXPECT_EQ(SentToHost(), "");
  EXPECT_EQ(promptState, 0);
}

}  // namespace
