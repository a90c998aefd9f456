/*
 * Draws the start screens on a simulated 50-row display with a loopback serial port, then reads
 * back characters, attributes, window records and saved images. The fixture resets settings, ship
 * state and screen before each test; a test changes what it needs and then calls Draw, which opens
 * the port before drawing. The results live in globals such as helpImage, sensorPages and
 * windowRecords, so tests that draw repeatedly release them between rounds. Screen positions are
 * read 1-based, while window records and text.top count from 0.
 */
#include "frame/start_screens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/hotkeys.h"
#include "commands/prompts.h"
#include "frame/frame.h"
#include "panel/panel.h"
#include "platform/uart.h"
#include "recognition/sensor_display.h"
#include "serial/port.h"
#include "state/settings.h"
#include "state/ship_state.h"
#include "support/screen_fixture.h"

constexpr int kRows = 50;
constexpr int kTerminalTop = 23;

// Row `line` (1-based) of the terminal window, trailing blanks dropped.
static std::string TerminalLine(int line) {
  std::string s = ScreenText(kTerminalTop + line - 1);
  // On a row of blanks find_last_not_of gives npos, npos + 1 is 0 and everything is erased: a
  // blank row compares equal to "".
  return s.erase(s.find_last_not_of(' ') + 1);
}

class StartScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsDefaults();
    ShipStateInit();
    PanelInit();
    StartScreensInit();
    promptText[0] = 0;
    // Cleared so that the value 2 checked after drawing must come from the drawing itself.
    sensorKind = 0;
    FreshScreen(kRows);
    UartUseLoopback(true);
    PortInit();
  }
  void TearDown() override {
    ReleaseStartScreens();
    PortClose();
    UartUseLoopback(false);
  }
  // The port is opened first because the banner reports its number, address and IRQ. A failed
  // ASSERT here leaves only this helper, not the test that called it.
  void Draw(int portNumber) {
    ASSERT_TRUE(PortOpen(portNumber));
    DrawStartScreens();
  }
};

// Only the low 12 bits are shown: 0x01F is padded to $01F, and 0xABCD loses its top digit and
// reads $BCD.
TEST(HexAddressText, AlwaysThreeDigits) {
  struct Case {
    uint16_t value;
    const char* text;
  } cases[] = {{0x3F8, "$3F8"}, {0x2F8, "$2F8"}, {0x3E8, "$3E8"}, {0x000, "$000"},
               {0x01F, "$01F"}, {0xABCD, "$BCD"}, {0xFFFF, "$FFF"}};
  for (const Case& c : cases) EXPECT_EQ(HexAddressText(c.value), c.text) << c.value;
}

TEST_F(StartScreensTest, PortLine) {
  struct Case {
    int port;
    uint16_t base;  // 0: the port's own
    const char* line;
  } cases[] = {
      {1, 0, "Operating on Com port 1, address $3F8, IRQ 4."},
      {2, 0, "Operating on Com port 2, address $2F8, IRQ 3."},
      {1, 0x3E8, "Operating on Com port 1, address $3E8, IRQ 4."},
  };
  for (const Case& c : cases) {
    FreshScreen(kRows);
    PortInit();
    // The base is changed after PortInit and before Draw opens the port. The IRQ stays that of the
    // port number: port 1 at $3E8 still shows IRQ 4.
    if (c.base) PortSetBase(c.port, c.base);
    Draw(c.port);
    EXPECT_EQ(TerminalLine(3), c.line);
    ReleaseStartScreens();
  }
}

TEST_F(StartScreensTest, BannerAndSummaryWithDefaults) {
  Draw(1);
  const char* lines[] = {
      "Vantarion Control Panel, Version 1.14",
      "Compiled:  15 February 1995",
      "Operating on Com port 1, address $3F8, IRQ 4.",
      "",
      "Maximum Coordinate:  32000",
      "Alt-U scans the 5 closest ships.",
      "Default mine delay is 50 centocks.",
      "Missile flux loading is 50000.",
      "Sound:  ON",
      "",
      "",
  };
  for (int i = 0; i < 11; i++) EXPECT_EQ(TerminalLine(i + 1), lines[i]) << "line " << i + 1;
  EXPECT_EQ(ScreenAttr(1, kTerminalTop), 0x02);
  EXPECT_EQ(currentWindow, 1);
  EXPECT_EQ(text.top, kTerminalTop - 1);
  EXPECT_EQ(TextWhereY(), 12);
  EXPECT_EQ(TextWhereX(), 1);
}

TEST_F(StartScreensTest, SummaryOfOtherSettings) {
  struct Case {
    uint8_t sound;
    const char* soundLine;  // nullptr: no line
  } cases[] = {{0, "Sound:  OFF"}, {1, "Sound:  ON"}, {2, nullptr}, {255, nullptr}};
  for (const Case& c : cases) {
    FreshScreen(kRows);
    settings.soundEnabled = c.sound;
    settings.maxCoordinate = -1;
    settings.scanCountLetter = 'J';
    settings.defaultMineDelay = -20;
    settings.missileFluxLoading = 60000;
    Draw(1);
    EXPECT_EQ(TerminalLine(5), "Maximum Coordinate:  -1");
    EXPECT_EQ(TerminalLine(6), "Alt-U scans the 10 closest ships.");
    EXPECT_EQ(TerminalLine(7), "Default mine delay is -20 centocks.");
    EXPECT_EQ(TerminalLine(8), "Missile flux loading is 60000.");
    EXPECT_EQ(TerminalLine(9), c.soundLine ? c.soundLine : "") << int(c.sound);
    EXPECT_EQ(TextWhereY(), c.soundLine ? 12 : 11) << int(c.sound);
    ReleaseStartScreens();
    // The next round opens port 1 again, so it is closed here; TearDown covers only the end of the
    // test.
    PortClose();
  }
}

// The help image put back on a blank screen, as the help key shows it.
static void ShowHelpImage() {
  // Blanked first, so that what the test reads comes from the saved image and not from what Draw
  // left on the screen.
  VideoReset(kRows);
  RestoreWindow(windowRecords[11]);
  RestoreArea(helpImage);
}

TEST_F(StartScreensTest, HelpImageHoldsFrameTitleRowsAndJunctions) {
  Draw(1);
  ASSERT_NE(helpImage, nullptr);
  ShowHelpImage();
  const std::string title = "\xB8 Vantarion Control Panel V1.14 Help Screen \xD5";
  EXPECT_EQ(ScreenText(1, 18, 17 + static_cast<int>(title.size())), title);
  EXPECT_EQ(ScreenText(1, 1, 2), "\xC9\xCD");
  EXPECT_EQ(ScreenText(1, 80, 80), "\xBB");
  EXPECT_EQ(ScreenText(43, 1, 2), "\xC8\xCD");
  EXPECT_EQ(ScreenText(43, 80, 80), "\xBC");

  EXPECT_EQ(ScreenText(2), "\xBA     VTRX commands:" + std::string(59, ' ') + "\xBA");
  // The rule gives 1 + 25 + 1 + 26 + 1 + 25 + 1 = 80 columns, with the separators at 27 and 54;
  // the middle column is one cell wider than the others.
  std::string rule(25, '\xC4');
  EXPECT_EQ(ScreenText(3), "\xC7" + rule + "\xC2" + rule + '\xC4' + "\xC2" + rule + "\xB6");
  EXPECT_EQ(ScreenText(40), "\xC7" + rule + "\xC1" + rule + '\xC4' + "\xC1" + rule + "\xB6");
  for (int row = 4; row <= 39; row++) {
    EXPECT_EQ(ScreenText(row, 1, 1), "\xBA") << row;
    EXPECT_EQ(ScreenText(row, 27, 27), "\xB3") << row;
    EXPECT_EQ(ScreenText(row, 54, 54), "\xB3") << row;
    EXPECT_EQ(ScreenText(row, 80, 80), "\xBA") << row;
  }
  EXPECT_EQ(ScreenText(4), "\xBA Defense:                \xB3 Maneuvering:             \xB3 Scanners:               \xBA");
  // The literal is split because a hex escape takes every hex digit that follows: "\x1A9" would be
  // read as one character. The same holds for the F of F10 below.
  EXPECT_EQ(ScreenText(8, 55, 79), "   Range 1\x1A" "9   - Alt-1\x1A" "9 ");
  EXPECT_EQ(ScreenText(22, 55, 79), "   \"^M\"        - ^ENTER  ");
  EXPECT_EQ(ScreenText(27, 55, 79), "   Shift-F1\x1A" "F10          ");
  EXPECT_EQ(ScreenText(30, 2, 26), "   Exit VTRX     - Alt-X ");
  EXPECT_EQ(ScreenText(39, 2, 79), std::string(25, ' ') + "\xB3" + std::string(26, ' ') + "\xB3" + std::string(24, ' ') + " ");
  for (int row = 41; row <= 42; row++) EXPECT_EQ(ScreenText(row, 2, 79), std::string(78, ' ')) << row;
  // ASSERT stops at the first wrong cell; there are 43 * 80 = 3440 of them.
  for (int row = 1; row <= 43; row++)
    for (int col = 1; col <= 80; col++) ASSERT_EQ(ScreenAttr(col, row), 0x1A) << col << "," << row;
}

TEST_F(StartScreensTest, SensorDisplayFrameAndBlankPages) {
  Draw(1);
  EXPECT_EQ(ScreenText(1, 26, 50), "\xB8Tactical Sensor Display\xD5");
  EXPECT_EQ(ScreenText(1, 1, 1), "\xC9");
  EXPECT_EQ(ScreenText(1, 75, 75), "\xCB");  // the indicator column joins the frame
  EXPECT_EQ(ScreenAttr(1, 1), 0x13);
  EXPECT_EQ(sensorKind, 2);
  const WindowRecord& r = windowRecords[5];
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.right, 73);
  EXPECT_EQ(r.bottom, 15);
  for (int kind = 1; kind <= 2; kind++) {
    const uint8_t* page = sensorPages[kind];
    ASSERT_NE(page, nullptr);
    // A page holds 73 * 15 = 1095 cells, the size of the window checked above, each as a character
    // byte followed by its attribute byte.
    for (int i = 0; i < 73 * 15; i++) {
      ASSERT_EQ(page[2 * i], ' ') << kind;
      ASSERT_EQ(page[2 * i + 1], 0x03) << kind;
    }
  }
  EXPECT_EQ(sensorPages[3], nullptr);
}

TEST_F(StartScreensTest, CommandWindowFrameAndTypingArea) {
  Draw(1);
  const WindowRecord& r = windowRecords[3];
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.right, 75);
  // Top equals bottom: a single typing row. Record row 48 is screen row 49, and record column 2 is
  // screen column 3, where the cursor mark is expected.
  EXPECT_EQ(r.top, kRows - 2);
  EXPECT_EQ(r.bottom, kRows - 2);
  EXPECT_EQ(r.x, 1);
  EXPECT_EQ(r.y, 1);
  EXPECT_EQ(r.attr, 0x1A);
  EXPECT_EQ(ScreenText(kRows - 1, 1, 3), "\xBA>\x0F");
  // 0x9A is 0x1A with the top bit set. Only the cursor's cell has it; the next one is back to
  // 0x1A.
  EXPECT_EQ(ScreenAttr(3, kRows - 1), 0x9A);
  EXPECT_EQ(ScreenAttr(4, kRows - 1), 0x1A);
  EXPECT_EQ(ScreenText(kRows - 2, 24, 56), "\xBE Vantarion Control Panel V1.14 \xD4");
  // SetUp reset the ship state and no host text has arrived, so no commander is known yet.
  EXPECT_EQ(ScreenText(kRows, 31, 51), "\xB5 Commander unknown \xC6");
  EXPECT_EQ(ScreenText(17, 1, 1), "\xCC");  // the panel is drawn
}
