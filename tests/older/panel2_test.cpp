#include "older/panel2.h"

#include <gtest/gtest.h>

#include <cstring>

#include "older/sensor2.h"
#include "older_fixture.h"
#include "platform/clock.h"
#include "support/panel_steps.h"

namespace {

class Panel2Test : public ::testing::Test {
 protected:
  void SetUp() override { FreshOlderScreen(); }
  void TearDown() override { OlderTearDown(); }
};

// The title over the 48 terminal columns: DrawBox centres it with the 32
// "═" appended.
std::string TitleRow(const std::string& title) {
  int len = static_cast<int>(title.size()) + 32;
  int at = (80 - len) / 2 + 1;
  return ScreenText(23, at, at + static_cast<int>(title.size()) - 1);
}

TEST_F(Panel2Test, SectorFormat) {
  struct Case {
    uint16_t lowest, highest;
    int sector;
    const char* shown;  // the five cells after a redraw
  };
  const Case cases[] = {
      {100, 499, 290, " 290 "},   {100, 499, 99, "xxxxx"},  {100, 499, -1, "xxxxx"},
      {0, 99, 5, "   5 "},        {0, 99, 42, "  42 "},     {1000, 1999, 1234, "1234 "},  // fifth cell stays blank
      {0, 32767, 32767, "32767"}, {100, 99, 100, "xxxxx"},  // no usable galaxy
  };
  for (const Case& c : cases) {
    galaxy.lowestSector = c.lowest;
    galaxy.highestSector = c.highest;
    ship2.currentSector = static_cast<int16_t>(c.sector);
    ship2.destinationSector = static_cast<int16_t>(c.sector);
    DrawPanel();
    EXPECT_EQ(PanelText(7, 5, 5), c.shown) << c.sector;
    EXPECT_EQ(PanelText(13, 5, 5), c.shown) << c.sector;
  }
}

TEST_F(Panel2Test, SectorBlinksAtTheEdgeWithOneBeep) {
  ship2.currentSector = 100;
  DrawPanel();
  DrawPanel();
  EXPECT_EQ(PanelAttr(7, 5), 0x9B);
  EXPECT_EQ(ShortBeeps(), 1);
  ship2.currentSector = 121;
  DrawPanel();
  EXPECT_EQ(PanelAttr(7, 5), 0x1B);
  galaxy.galaxyWraps = 1;
  ship2.currentSector = 100;
  DrawPanel();
  EXPECT_EQ(PanelAttr(7, 5), 0x1B);
  EXPECT_EQ(ShortBeeps(), 1);
}

TEST_F(Panel2Test, NumberFields) {
  struct Case {
    int16_t heading, desiredHeading, bearingLock;
    const char *headingText, *desiredText, *bearingText;
  };
  const Case cases[] = {
      {0, -1, kBearingLockOff, "  0", "xxx", " xxx"},
      {-1, 360, -45, " -1", "xxx", " -45"},
      {7, 359, 180, "  7", "359", " 180"},
      {1000, 0, -179, "xxx", "  0", "-179"},
  };
  for (const Case& c : cases) {
    ship.heading = c.heading;
    ship.desiredHeading = c.desiredHeading;
    ship.bearingLock = c.bearingLock;
    DrawPanel();
    EXPECT_EQ(PanelText(8, 4, 3), c.headingText);
    EXPECT_EQ(PanelText(14, 4, 3), c.desiredText);
    EXPECT_EQ(PanelText(13, 6, 4), c.bearingText);
  }
  ship.motionState = 'W';
  ship.speed = 12;
  ship.desiredSpeed = 0.35f;
  DrawPanel();
  EXPECT_EQ(PanelText(7, 3, 5), "12.00");
  EXPECT_EQ(PanelAttr(7, 3), 0x1C);
  EXPECT_EQ(PanelText(13, 3, 5), "0.350");
  EXPECT_EQ(PanelAttr(13, 3), 0x1E);
}

TEST_F(Panel2Test, LampsAndLetters) {
  ship.shieldsUp = true;
  ship.fireMode = 'H';
  ship.autoOrbit = true;
  ship.planet = '2';
  ship.target = 'Q';
  DrawPanel();
  EXPECT_EQ(PanelText(28, 2, 4), "Shld");
  EXPECT_EQ(PanelAttr(28, 2), 0x1A);
  EXPECT_EQ(PanelAttr(29, 3), 0x10);  // cloak off
  EXPECT_EQ(PanelAttr(29, 4), 0x10);  // phasers
  EXPECT_EQ(PanelAttr(29, 5), 0x1C);  // hyper-phasers armed
  EXPECT_EQ(PanelText(26, 2, 1), "2");
  EXPECT_EQ(PanelAttr(26, 2), 0x1C);  // auto orbit colours the planet
  EXPECT_EQ(PanelText(26, 3, 1), "Q");
  EXPECT_EQ(PanelText(20, 6, 7), "offline");
  // A fire mode other than D, P or H leaves both beam lamps undrawn.
  ship.fireMode = '?';
  DrawPanel();
  EXPECT_EQ(PanelText(29, 4, 3), "   ");
  EXPECT_EQ(PanelText(29, 5, 3), "   ");
}

TEST_F(Panel2Test, CommandFrameTitlesAndCommander) {
  DrawPanel();
  EXPECT_EQ(TitleRow("\xBE Vantarion Control Panel \xD4"), "\xBE Vantarion Control Panel \xD4");
  // "╡ Commander unknown ╞", 21 characters, at x 14 of the frame's interior.
  EXPECT_EQ(ScreenText(25, 15, 35), "\xB5 Commander unknown \xC6");
  ship2.shipLetter = 'B';
  std::strcpy(ship.commanderName, "Bob");  // 17 characters: x 15.6 rounds up to 16
  DrawPanel();
  EXPECT_EQ(TitleRow("\xBE Ship B:  unknown \xD4"), "\xBE Ship B:  unknown \xD4");
  EXPECT_EQ(ScreenText(25, 17, 33), "\xB5 Commander Bob \xC6");
  std::strcpy(ship.shipName, "Enterprise");
  DrawPanel();
  EXPECT_EQ(TitleRow("\xBE Ship B:  The Enterprise \xD4"), "\xBE Ship B:  The Enterprise \xD4");
  OpenPrompt('R', "Report:  Navigational/Systems/Accounting");
  EXPECT_EQ(TitleRow("\xB5 Report:  Navigational/Systems/Accounting \xC6"),
            "\xB5 Report:  Navigational/Systems/Accounting \xC6");
  // The panel's own bottom row stands on the frame's top edge.
  EXPECT_EQ(ScreenText(23, 49, 49), "\xCA");
  EXPECT_EQ(ScreenText(23, 80, 80), "\xB9");
}

TEST_F(Panel2Test, ClockAndAnimationAtTheirPlaces) {
  TimeOfDay t = {12, 34, 56, 0};
  ClockSetForTest(&t);
  RandomSeed(7);
  for (int i = 0; i < 300; i++) {
    panel.animationColumn = 0;
    panel.animationGroup = 0;
    ClockTick2();
    // The older table has no pictures in its last group, and in the one
    // before only in the first four columns.
    ASSERT_LT(panel.animationGroup, 40);
    if (panel.animationGroup == 30) {
      ASSERT_LE(panel.animationColumn, 4);
    }
  }
  EXPECT_EQ(PanelText(19, 5, 8), "12:34:56");
  EXPECT_EQ(PanelText(2, 2, 4), std::string(AnimationCell(panel.animationGroup, panel.animationColumn), 4));
  ClockSetForTest(nullptr);
}

// ---- redraws that keep rows from the last one ----

// Ship-state changes and writes over the box between two redraws, each
// leaving the next something to undo.
const PanelStep kPanelSteps2[] = {
    {"start", [] {}},
    {"impulse", [] {
       ship.motionState = 'I';
       ship.speed = 0.35f;
     }},
    {"nothing changed", [] {}},
    {"dialog over the box", OpenDialog},
    {"heading under the dialog", [] { ship.heading = 123; }},
    {"dialog closed over an older box", CloseDialog},
    {"speed text longer than its field", [] {
       ship.motionState = 'W';
       ship.speed = 1e30f;
     }},
    {"short speed again", [] { ship.speed = 12.0f; }},
    {"full-screen clear", [] { InWindow(edition->windows.full, TextClrScr); }},
    {"ship letter without a name", [] { ship2.shipLetter = 'B'; }},
    {"ship named, a prompt open", [] {
       std::strcpy(ship.shipName, "Nova");
       std::strcpy(promptText, "Exit VTRX?  Y/N");
     }},
    {"prompt closed, commander named", [] {
       promptText[0] = 0;
       std::strcpy(ship.commanderName, "Picard");
     }},
    {"sensor page opened", [] {
       const char header[] = "Sector scan (s:121)";
       OpenSensorPage(header, sizeof header - 1);
     }},
    {"help page over the screen", [] {
       InWindow(edition->windows.help, [] {
         if (helpImage) RestoreArea(helpImage);
       });
     }},
    {"edge of the galaxy", [] { ship2.currentSector = 100; }},
    {"four-digit destination", [] {
       galaxy.highestSector = 1999;
       ship2.destinationSector = 1234;
     }},
    {"fire mode unknown, shields up, auto orbit", [] {
       ship.fireMode = 'X';
       ship.shieldsUp = true;
       ship.autoOrbit = true;
     }},
    {"no motion state, no desired speed", [] {
       ship.motionState = '?';
       ship.desiredSpeed = -1;
     }},
    {"planet without a designator", [] { ship.planet = 0; }},
    {"inside again, phasers armed, online", [] {
       ship2.currentSector = 250;
       ship.fireMode = 'P';
       online = true;
     }},
    {"nothing changed after all that", [] {}},
};

TEST_F(Panel2Test, KeptRowsLeaveWhatAFullRedrawLeaves) {
  OlderTearDown();
  // Each redraw shows the clock and its animation: the same time and
  // choice for both runs.
  static TimeOfDay noon = {12, 0, 0, 50};
  PanelRun run{[] {
                 FreshOlderScreen();
                 ClockSetForTest(&noon);
                 RandomSeed(1);
               },
               [] { ClockSetForTest(nullptr); }, [] { return ship2.atEdge; }};
  std::vector<PanelOutcome> full = ExpectKeptRowsLeaveWhatFullRedrawsLeave(kPanelSteps2, run);
  // The steps reach what they are about.
  EXPECT_EQ(full.back().beeps, 1);
  EXPECT_NE(full[3].cells, full[2].cells);  // the dialog shows beside the box
  FreshOlderScreen();
}

}  // namespace
