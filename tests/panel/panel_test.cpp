/*
 * Sets the global ship, settings and prompt state, calls DrawPanel or ClockTick, and reads
 * characters and attributes back from the screen cells. The fixture resets that state before each
 * test, because the drawing code takes its input from globals and remembers things between calls,
 * such as whether the ship was already at the perimeter. Some results are checked against a second
 * way to get them: speed texts against printf, the command frame against a drawing made part by
 * part. The step list near the end is run in order, each step starting from the screen and state
 * the one before it left.
 */
#include "panel/panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <algorithm>

#include "commands/hotkeys.h"
#include "commands/prompts.h"
#include "frame/frame.h"
#include "frame/start_screens.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/tone.h"
#include "platform/uart.h"
#include "recognition/sensor_display.h"
#include "serial/port.h"
#include "state/edition.h"
#include "state/flags.h"
#include "state/settings.h"
#include "state/ship_state.h"
#include "support/panel_steps.h"
#include "support/screen_fixture.h"

constexpr int kRows = 50;
constexpr int kPanelTop = 17;  // screen row of the panel window's row 1

// Panel window (col, row) to screen text of n cells.
static std::string PanelText(int col, int row, int n) {
  return ScreenText(kPanelTop + row - 1, col, col + n - 1);
}
// In a text-mode attribute the low four bits are the foreground, the next three the background and
// the top bit blinking. So 0x1B is light cyan on blue, and 0x9B is the same colour blinking.
static uint8_t PanelAttr(int col, int row) { return ScreenAttr(col, kPanelTop + row - 1); }

// Compares raw bytes, so a field added to the record is covered without a change here; padding, if
// the struct ever gets some, would be compared too.
static bool SameRecord(const WindowRecord& a, const WindowRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

static bool SameLayer(const TextLayer& a, const TextLayer& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom && a.x == b.x &&
         a.y == b.y && a.attr == b.attr;
}

// Counts the recorded tones that start at 500 Hz. The record is cleared only in SetUp, so the
// count runs on through a whole test: a second DrawPanel without a new arrival must leave it
// unchanged.
static int Beeps() {
  int n = 0;
  for (int i = 0; i < ToneRecordCount(); i++) n += ToneRecordAt(i).fromHz == 500;
  return n;
}

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsDefaults();
    ShipStateInit();
    PanelInit();
    promptText[0] = 0;
    online = false;
    loggingOn = false;
    // Comes before the write to windowRecords[3]; tests that set up the screen again also write
    // that record again afterwards. The record's edges count from 0 and its cursor from 1, so left
    // 2 is screen column 3 and top 48 is row 49.
    FreshScreen(kRows);
    // The command window's record as the start screens leave it: the
    // typing area, columns 3..76 of row R-1.
    windowRecords[3] = WindowRecord{2, kRows - 2, 75, kRows - 2, 1, 1, 0x1A};
    ToneRecordClear();
  }
  void TearDown() override { ClockSetForTest(nullptr); }
};

// The text gives up decimals as the rounded number grows. 9.9996 would round to 10.000 with three
// decimals, which is six characters, so it is written as 10.00. At 1000 the point is kept without
// decimals, and from 10000 on it goes as well.
TEST(FormatSpeed, FewestDecimalsInFiveCharacters) {
  struct Case {
    float v;
    const char* text;
  } cases[] = {
      {0.0f, "0.000"},   {0.35f, "0.350"},   {5.0f, "5.000"},    {9.9994f, "9.999"},
      {9.9996f, "10.00"}, {12.0f, "12.00"},   {99.996f, "100.0"}, {123.5f, "123.5"},
      {999.95f, "1000."}, {1234.4f, "1234."}, {9999.6f, "10000"}, {12345.0f, "12345"},
      {99999.0f, "99999"}, {10000.5f, "10000"},  // halves go to the even neighbour
      {10001.5f, "10002"}, {-3.0f, "-3.000"},    // an unreadable report, written whole
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSpeed(c.v), c.text) << c.v;
}

// The printf recipe the speed text follows: the reference for the texts
// the panel puts together by hand.
static std::string SpeedByPrintf(float v) {
  // Widening a float to double is exact, and so are the products with 10, 100 and 1000 below, so
  // the comparisons see no rounding error of their own.
  double d = v;
  char s[400];
  // The tests run from the coarsest scale to the finest, since a large value would satisfy the
  // later ones too. For 99.996 the rounded values are 100, 1000 and then 10000 at the scale of
  // 100; that is the first above 9999, so one decimal is used and the text is 100.0. Negative
  // values and NaN satisfy none of the tests and get three decimals, as in -7.500.
  if (std::nearbyint(d) > 9999)
    std::snprintf(s, sizeof s, "%.0f", std::nearbyint(d));
  else if (std::nearbyint(d * 10) > 9999)
    std::snprintf(s, sizeof s, "%.0f.", std::nearbyint(d));
  else if (std::nearbyint(d * 100) > 9999)
    std::snprintf(s, sizeof s, "%.1f", d);
  else if (std::nearbyint(d * 1000) > 9999)
    std::snprintf(s, sizeof s, "%.2f", d);
  else
    std::snprintf(s, sizeof s, "%.3f", d);
  return s;
}

TEST(FormatSpeed, RoundsAsPrintfAtEveryScale) {
  std::vector<float> values = {0.0f, -0.0f, 0.0005f, 0.0015f, 0.0025f, 9.9995f, 99.995f, 999.95f, 9999.5f,
                               99999.5f, 1e15f, 1e30f, -0.0004f, -7.5f, INFINITY, -INFINITY, NAN};
  // Steps of 1/1024 hold every exact tie of the last decimal shown.
  for (int i = 0; i <= 110000; i++) values.push_back(static_cast<float>(i) / 1024.0f);
  // Bit patterns spread over every float: signs, huge values, non-numbers.
  uint32_t x = 12345;
  for (int i = 0; i < 200000; i++) {
    // Unsigned arithmetic wraps by definition, and the start value is fixed, so every run tests
    // the same sequence.
    x = x * 1664525u + 1013904223u;
    float f;
    std::memcpy(&f, &x, sizeof f);
    values.push_back(f);
    // The upper 24 bits fit a float exactly, and the scaling divides by a power of two from 1 to
    // 2^31. That adds many values of displayable size, which raw bit patterns seldom give.
    values.push_back(std::ldexp(static_cast<float>(x >> 8), -(static_cast<int>(x & 31))));
  }
  for (float v : values) {
    std::string want = SpeedByPrintf(v);
    // Compared by hand and stopped at the first difference, so that one mistake does not report
    // itself for a large part of some 510,000 values.
    if (FormatSpeed(v) != want) {
      ADD_FAILURE() << "value " << v << ": " << FormatSpeed(v) << " instead of " << want;
      break;
    }
  }
}

TEST_F(PanelTest, CurrentSpeedByMotionState) {
  struct Case {
    char state;
    float speed;
    const char* text;
    uint8_t attr;
  } cases[] = {
      {'I', 0.35f, "0.350", 0x1E}, {'W', 12.0f, "12.00", 0x1C}, {'O', 0.0f, "Orbit", 0x1B},
      {'M', 0.0f, " Rep.", 0x1B},  {'S', 0.0f, " stop", 0x1A},
      {'?', 3.0f, "     ", 0x13},  // an unknown state leaves the field blank
  };
  for (const Case& c : cases) {
    ship.motionState = c.state;
    ship.speed = c.speed;
    DrawPanel();
    EXPECT_EQ(PanelText(33, 4, 5), c.text) << c.state;
    EXPECT_EQ(PanelAttr(33, 4), c.attr) << c.state;
    EXPECT_EQ(PanelAttr(37, 4), c.attr) << c.state;
  }
}

// Zero, a speed below 1 and a speed from 1 up have their own colours. A negative value stands for
// no desired speed and blanks the field, although FormatSpeed itself would write the number out.
TEST_F(PanelTest, DesiredSpeedColours) {
  struct Case {
    float v;
    const char* text;
    uint8_t attr;
  } cases[] = {
      {0.0f, "0.000", 0x1A}, {0.5f, "0.500", 0x1E}, {1.0f, "1.000", 0x1C}, {-1.0f, "     ", 0x13},
  };
  for (const Case& c : cases) {
    ship.desiredSpeed = c.v;
    DrawPanel();
    EXPECT_EQ(PanelText(41, 4, 5), c.text) << c.v;
    EXPECT_EQ(PanelAttr(41, 4), c.attr) << c.v;
  }
}

// A value is replaced by x's when it is too wide or, for the two headings, out of range: -1 and
// 360 would fit three cells and are still refused. The bearing lock takes negative values, and
// 32767 is one digit too wide for its four cells. The delay is the only one of these fields
// aligned to the left, so 5 is followed by a blank that covers an older second digit.
TEST_F(PanelTest, NumberFieldWidths) {
  struct Case {
    const char* what;
    void (*set)(int v);
    int value;
    int col, row, width;
    const char* text;
  } cases[] = {
      {"heading", [](int v) { ship.heading = v; }, -1, 34, 5, 3, "xxx"},
      {"heading", [](int v) { ship.heading = v; }, 7, 34, 5, 3, "  7"},
      {"heading", [](int v) { ship.heading = v; }, 359, 34, 5, 3, "359"},
      {"heading", [](int v) { ship.heading = v; }, 1000, 34, 5, 3, "xxx"},
      {"desired heading", [](int v) { ship.desiredHeading = v; }, -1, 42, 5, 3, "xxx"},
      {"desired heading", [](int v) { ship.desiredHeading = v; }, 360, 42, 5, 3, "xxx"},
      {"desired heading", [](int v) { ship.desiredHeading = v; }, 0, 42, 5, 3, "  0"},
      {"desired heading", [](int v) { ship.desiredHeading = v; }, 45, 42, 5, 3, " 45"},
      {"bearing lock", [](int v) { ship.bearingLock = v; }, 32767, 51, 5, 4, "xxxx"},
      {"bearing lock", [](int v) { ship.bearingLock = v; }, -45, 51, 5, 4, " -45"},
      {"bearing lock", [](int v) { ship.bearingLock = v; }, -179, 51, 5, 4, "-179"},
      {"bearing lock", [](int v) { ship.bearingLock = v; }, 0, 51, 5, 4, "   0"},
      {"delay", [](int v) { ship.mineDelay = v; }, 5, 78, 5, 2, "5 "},
      {"delay", [](int v) { ship.mineDelay = v; }, 50, 78, 5, 2, "50"},
      {"delay", [](int v) { ship.mineDelay = v; }, -5, 78, 5, 2, "-5"},
      {"delay", [](int v) { ship.mineDelay = v; }, 100, 78, 5, 2, "xx"},
  };
  for (const Case& c : cases) {
    ShipStateInit();
    c.set(c.value);
    DrawPanel();
    EXPECT_EQ(PanelText(c.col, c.row, c.width), c.text) << c.what << " " << c.value;
    EXPECT_EQ(PanelAttr(c.col, c.row), 0x1B) << c.what;
  }
}

// Sector and destination get the same numbers, so a difference between their texts can only come
// from the two flags. Six characters fit, as in -31999; the seven digits of 1234567 do not. The
// last case also lies beyond the limit of 32000 and must not blink, because only a coordinate
// equal to the limit counts as the perimeter.
TEST_F(PanelTest, SectorAndDestinationFields) {
  struct Case {
    bool known, lock;
    int32_t x, y;
    const char *sectorX, *sectorY, *destX, *destY;
  } cases[] = {
      {false, false, 12, 34, "xxxxxx", "xxxxxx", "xxxxxx", "xxxxxx"},
      {true, false, 12, -31999, "    12", "-31999", "xxxxxx", "xxxxxx"},
      {true, true, 123456, 1234567, "123456", "xxxxxx", "123456", "xxxxxx"},
  };
  for (const Case& c : cases) {
    ship.sectorKnown = c.known;
    ship.sectorLock = c.lock;
    ship.sectorX = ship.destinationX = c.x;
    ship.sectorY = ship.destinationY = c.y;
    DrawPanel();
    EXPECT_EQ(PanelText(7, 4, 6), c.sectorX);
    EXPECT_EQ(PanelText(7, 5, 6), c.sectorY);
    EXPECT_EQ(PanelText(16, 4, 6), c.destX);
    EXPECT_EQ(PanelText(16, 5, 6), c.destY);
    EXPECT_EQ(PanelAttr(7, 4), 0x1B);
    EXPECT_EQ(PanelAttr(16, 5), 0x1B);
  }
}

// The beep belongs to the change from inside to the edge, which panel.atPerimeter remembers from
// one draw to the next. Either coordinate at plus or minus the limit makes both fields blink.
TEST_F(PanelTest, PerimeterBlinksAndBeepsOnArrival) {
  ship.sectorKnown = true;
  ship.sectorX = -32000;
  ship.sectorY = 5;
  DrawPanel();
  EXPECT_EQ(PanelText(7, 4, 6), "-32000");
  EXPECT_EQ(PanelAttr(7, 4), 0x9B);
  EXPECT_EQ(PanelAttr(7, 5), 0x9B);
  EXPECT_EQ(Beeps(), 1);

  // X leaves one edge and Y reaches another between two draws, so no draw sees the ship inside and
  // the arrival is not counted again.
  ship.sectorX = 17;
  ship.sectorY = 32000;  // still on the edge: blinks, no second beep
  DrawPanel();
  EXPECT_EQ(PanelAttr(7, 4), 0x9B);
  EXPECT_EQ(Beeps(), 1);

  ship.sectorY = 31999;
  DrawPanel();
  EXPECT_FALSE(panel.atPerimeter);
  EXPECT_EQ(PanelAttr(7, 4), 0x1B);
  EXPECT_EQ(PanelAttr(7, 5), 0x1B);
  EXPECT_EQ(Beeps(), 1);

  ship.sectorX = 32000;  // back at the edge: a new arrival
  DrawPanel();
  EXPECT_EQ(Beeps(), 2);
}

TEST_F(PanelTest, PerimeterNeedsAKnownSectorAndFollowsTheSetting) {
  ship.sectorKnown = false;
  ship.sectorX = 32000;
  DrawPanel();
  EXPECT_EQ(PanelAttr(7, 4), 0x1B);
  EXPECT_EQ(Beeps(), 0);

  // sectorX is still 32000 here, far beyond the new limit of 500, and yet the ship is not at the
  // perimeter until the coordinate equals the limit.
  settings.maxCoordinate = 500;
  ship.sectorKnown = true;
  DrawPanel();
  EXPECT_FALSE(panel.atPerimeter);
  ship.sectorX = 500;
  DrawPanel();
  EXPECT_TRUE(panel.atPerimeter);
  EXPECT_EQ(Beeps(), 1);
}

// Both line states are seven characters wide: the blank after ONLINE covers the last letter of
// offline when the state changes.
TEST_F(PanelTest, OneCharacterFieldsAndLineState) {
  ship.planet = '7';
  ship.target = 'Q';
  ship.phaserSpread = '3';
  online = true;
  DrawPanel();
  EXPECT_EQ(PanelText(78, 2, 1), "7");
  EXPECT_EQ(PanelText(78, 3, 1), "Q");
  EXPECT_EQ(PanelText(78, 4, 1), "3");
  EXPECT_EQ(PanelText(61, 5, 7), "ONLINE ");
  EXPECT_EQ(PanelAttr(61, 5), 0x13);
  online = false;
  DrawPanel();
  EXPECT_EQ(PanelText(61, 5, 7), "offline");
  EXPECT_EQ(PanelText(70, 2, 11), "Planet: 7 \xBA");
}

TEST_F(PanelTest, StaticRowsJoinTheSensorFrameAndIndicators) {
  DrawPanel();
  EXPECT_EQ(PanelText(1, 1, 1), "\xCC");   // ╠
  EXPECT_EQ(PanelText(75, 1, 1), "\xCA");  // ╩
  EXPECT_EQ(PanelText(80, 1, 1), "\xB9");  // ╣
  EXPECT_EQ(PanelText(1, 6, 1), "\xC8");   // ╚
  EXPECT_EQ(PanelText(60, 2, 8), "Hlp:AltV");
  EXPECT_EQ(ScreenText(1, 75, 80), "\xCB\xCD\xCD\xCD\xCD\xBB");  // ╦════╗
  EXPECT_EQ(ScreenText(16, 75, 80), "\xBA    \xBA");
  EXPECT_EQ(PanelAttr(40, 3), 0x13);
}

TEST_F(PanelTest, Indicators) {
  struct Case {
    const char* label;
    int col, row;
    void (*on)();
    uint8_t onAttr;
  } cases[] = {
      {"Shld", 2, 3, [] { ship.shieldsUp = true; }, 0x1A},
      {"Clk", 3, 5, [] { ship.cloakOn = true; }, 0x1A},
      {"Pha", 3, 7, [] { ship.fireMode = 'P'; }, 0x1C},
      {"Hyp", 3, 9, [] { ship.fireMode = 'H'; }, 0x1C},
      {"Mis", 3, 11, [] { ship.missileVolleyArmed = true; }, 0x1C},
      {"Orb", 3, 13, [] { ship.autoOrbit = true; }, 0x1A},
      {"Log", 3, 15, [] { loggingOn = true; }, 0x1B},
  };
  for (const Case& c : cases) {
    ShipStateInit();
    // Every indicator must start unlit for the first attribute check. ShipStateInit is not relied
    // on for autoOrbit, and loggingOn is not part of the ship state at all.
    ship.autoOrbit = false;
    loggingOn = false;
    DrawPanel();
    // The indicator frame's left edge is screen column 75, its column 1. Column 3 is therefore
    // screen column 77.
    int screenCol = 74 + c.col;
    int n = static_cast<int>(std::strlen(c.label));
    EXPECT_EQ(ScreenText(c.row, screenCol, screenCol + n - 1), c.label);
    EXPECT_EQ(ScreenAttr(screenCol, c.row), 0x10) << c.label;
    c.on();
    DrawPanel();
    EXPECT_EQ(ScreenAttr(screenCol, c.row), c.onAttr) << c.label;
  }
}

TEST_F(PanelTest, PhaserLabelsOnlyForAKnownFireMode) {
  ship.fireMode = 'X';
  DrawPanel();
  EXPECT_EQ(ScreenText(7, 77, 79), "   ");
  EXPECT_EQ(ScreenText(9, 77, 79), "   ");
  EXPECT_EQ(ScreenText(11, 77, 79), "Mis");
}

// An open prompt takes the title's place before the ship name, and the ship name before the
// program's title. Each is centred in 80 columns from (80 - n) / 2 + 1: the 33 cells of the first
// start at 24, the 30 of the second at 26. The frame has to be redrawn under a shorter title, or
// the ends of the longer one would stay.
TEST_F(PanelTest, CommandFrameTitles) {
  const int top = kRows - 2;
  DrawPanel();
  const std::string title = "\xBE Vantarion Control Panel V1.14 \xD4";  // ╛ ... ╘
  EXPECT_EQ(ScreenText(top, 24, 23 + static_cast<int>(title.size())), title);
  EXPECT_EQ(ScreenText(top, 1, 1), "\xC9");

  std::strcpy(ship.shipName, "Imperial Cruiser: The Nova");
  DrawPanel();
  const std::string shipTitle = "\xBE Imperial Cruiser: The Nova \xD4";
  EXPECT_EQ(ScreenText(top, 26, 25 + static_cast<int>(shipTitle.size())), shipTitle);
  EXPECT_EQ(ScreenText(top, 24, 25), "\xCD\xCD");  // the old title is gone

  std::strcpy(promptText, "Exit VTRX?  Y/N");
  DrawPanel();
  const std::string promptTitle = "\xB5 Exit VTRX?  Y/N \xC6";  // ╡ ... ╞
  EXPECT_EQ(ScreenText(top, 31, 30 + static_cast<int>(promptTitle.size())), promptTitle);
  EXPECT_EQ(ScreenAttr(31, top), 0x13);
}

// The line starts at screen column (81 - n) / 2 + 1. Kirk's text has 18 cells, which gives 31 + 1
// = 32; Picard's has 20 and starts at 31.
TEST_F(PanelTest, CommanderLineIsCentredOnTheBottomEdge) {
  struct Case {
    const char* name;
    const char* text;
    int col;
  } cases[] = {
      {"", "\xB5 Commander unknown \xC6", 31},
      {"Kirk", "\xB5 Commander Kirk \xC6", 32},
      {"Picard", "\xB5 Commander Picard \xC6", 31},
  };
  for (const Case& c : cases) {
    FreshScreen(kRows);
    std::strcpy(ship.commanderName, c.name);
    windowRecords[3] = WindowRecord{2, kRows - 2, 75, kRows - 2, 1, 1, 0x1A};
    DrawPanel();
    int n = static_cast<int>(std::strlen(c.text));
    EXPECT_EQ(ScreenText(kRows, c.col, c.col + n - 1), c.text) << c.name;
    EXPECT_EQ(ScreenText(kRows, c.col - 1, c.col - 1), "\xCD") << c.name;
    EXPECT_EQ(ScreenText(kRows, 80, 80), "\xBC");
  }
}

TEST_F(PanelTest, PromptSignAndMarkerAtTheTypingCursor) {
  // Column 5 of a typing area that begins at screen column 3 is screen column 7, where the marker
  // is expected. The prompt sign stands in column 2, just outside the area, so typed text cannot
  // cover it.
  windowRecords[3].x = 5;
  DrawPanel();
  EXPECT_EQ(ScreenText(kRows - 1, 1, 2), "\xBA>");
  EXPECT_EQ(ScreenText(kRows - 1, 7, 7), "\x0F");
  EXPECT_EQ(ScreenAttr(7, kRows - 1), 0x9A);
  EXPECT_EQ(ScreenText(kRows - 1, 80, 80), "\xBA");
  EXPECT_TRUE(SameRecord(windowRecords[3], WindowRecord{2, kRows - 2, 75, kRows - 2, 5, 1, 0x1A}));
}

TEST_F(PanelTest, DrawPanelKeepsEveryWindow) {
  for (int current : {1, 5}) {
    currentWindow = current;
    RestoreWindow(windowRecords[current]);
    TextGotoXY(9, 4);
    TextSetAttr(0x0E);
    // Takes the typing cursor away from its start, so that a redraw which put it back to column 1
    // would be noticed. The copy of the records is made after this.
    windowRecords[3].x = 12;
    TextLayer before = text;
    WindowRecord records[kMaxWindows + 1];
    std::memcpy(records, windowRecords, sizeof records);
    DrawPanel();
    EXPECT_TRUE(SameLayer(text, before)) << current;
    for (int w = 1; w <= kMaxWindows; w++) {
      if (w == current) continue;  // saved from the active window, which is unchanged
      EXPECT_TRUE(SameRecord(windowRecords[w], records[w])) << "window " << w;
    }
    EXPECT_EQ(windowRecords[current].x, 9);
    EXPECT_EQ(windowRecords[current].y, 4);
  }
}

// The frame drawn part by part, as DrawBox and direct writes draw it.
static void FramePartByPart(const char* title, const char* commander, int col) {
  // Shifts each edge of the active window by the given amount. The cursor is put back each time,
  // because the marker is later drawn at text.x, text.y and must land where typing stood.
  auto move = [](int l, int t, int r, int b) {
    int x = text.x, y = text.y;
    TextWindow(text.left + l, text.top + t, text.right + r, text.bottom + b);
    text.x = x;
    text.y = y;
  };
  RestoreWindow(windowRecords[3]);
  // Widens the typing area from columns 3..76 to 2..79, which leaves columns 1 and 80 for the
  // frame and column 2 for the prompt sign.
  move(-1, 0, 3, 0);
  UnframeWindow();
  DrawBox(title, kDoubleFrame, 0x13, 0x13);
  move(0, 0, 0, 1);
  WriteAt(col, 2, commander, 0x13);
  move(0, 0, 0, -1);
  FillAt(1, 1, 1, '>', 0x13);
  // Undoes the widening exactly. Without it SaveWindow would store the wider area as window 3, and
  // the marker would be one column too far left.
  move(1, 0, -3, 0);
  FillAt(text.x, text.y, 1, 0x0F, 0x9A);
  SaveWindow(&windowRecords[3]);
}

TEST_F(PanelTest, CommandFrameAsItsPartsWouldDrawItInAnyWindow) {
  const WindowRecord records[] = {
      {2, kRows - 2, 75, kRows - 2, 5, 1, 0x1A},  // the typing area
      {0, kRows - 2, 40, kRows - 2, 1, 1, 0x1A},  // the frame starts left of the screen
      {40, kRows - 2, 79, kRows - 2, 3, 1, 0x1A}, // and ends right of it
      {2, 0, 75, 0, 1, 1, 0x1A},                  // its top edge above the screen
      {2, kRows - 1, 75, kRows - 1, 1, 1, 0x1A},  // its bottom edge below it
      {2, kRows - 3, 75, kRows - 2, 1, 2, 0x1A},  // two typing rows
      {10, 20, 12, 20, 1, 1, 0x1A},               // narrower than the texts
      {2, 20, 6, 20, 9, 1, 0x1A},                 // the cursor outside
  };
  const char* titles[] = {"\xBE Vantarion Control Panel V1.14 \xD4", ""};
  const char* commanders[] = {"\xB5 Commander Picard \xC6", "\xB5 Commander unknown \xC6"};
  for (const WindowRecord& r : records) {
    for (int t = 0; t < 2; t++) {
      SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
                   std::to_string(r.bottom) + " title " + std::to_string(t));
      const char* commander = commanders[t];
      int n = static_cast<int>(std::strlen(commander));
      int col = (81 - n) / 2 - 20 * t;  // the second one starts left of the frame
      PanelOutcome drawn[2];
      // Each way starts from a fresh screen filled with the same odd cells, so a cell painted by
      // only one of them shows up in the comparison, outside the frame as well as in it.
      for (int way = 0; way < 2; way++) {
        FreshScreen(kRows);
        for (int row = 0; row < video.rows; row++)
          for (int c = 0; c < video.cols; c++) VideoRow(row)[c] = Cell{'#', 0x4F};
        windowRecords[3] = r;
        if (way == 0)
          FramePartByPart(titles[t], commander, col);
        else
          DrawCommandFrameOf(titles[t], static_cast<int>(std::strlen(titles[t])), commander, n, col);
        drawn[way] = PanelOutcomeNow(false);
      }
      EXPECT_EQ(drawn[0].cells, drawn[1].cells);
      EXPECT_TRUE(SameLayer(drawn[0].layer, drawn[1].layer));
      EXPECT_TRUE(SameRecord(drawn[0].records[3], drawn[1].records[3]));
    }
  }
}

// ---- clock and animation ----

static void SetTime(int h, int m, int s, int hundredths) {
  // ClockSetForTest is given a pointer, so the time is static and stays valid after this function
  // returns.
  static TimeOfDay t;
  t = TimeOfDay{h, m, s, hundredths};
  ClockSetForTest(&t);
}

TEST_F(PanelTest, ClockTickWritesTimeAndFrame) {
  // The group is the first of ten table rows, and the tenths of the second pick the row within it.
  // At 37 hundredths that is row 20 + 3; the digits begin with 0123 in row 20, so row 23 holds
  // 3456.
  panel.animationGroup = 20;
  panel.animationColumn = 3;  // the counting digits
  SetTime(9, 3, 7, 37);
  TextGotoXY(11, 6);
  TextLayer before = text;
  WindowRecord panelRecord = windowRecords[7];
  ClockTick();
  EXPECT_EQ(PanelText(60, 4, 8), "09:03:07");
  EXPECT_EQ(PanelAttr(60, 4), 0x1B);
  EXPECT_EQ(PanelText(26, 2, 4), "3456");
  EXPECT_EQ(PanelAttr(26, 2), 0x13);
  EXPECT_TRUE(SameLayer(text, before));
  EXPECT_TRUE(SameRecord(windowRecords[7], panelRecord));
  EXPECT_EQ(panel.animationGroup, 20);
  EXPECT_EQ(panel.animationColumn, 3);
}

// Each part is padded with zeros to at least two characters and is neither folded nor cut. An hour
// of 100 takes three characters and moves the rest along, while -1 already fills two.
TEST_F(PanelTest, ClockTextAtTheEdgesOfTwoDigits) {
  struct Case {
    int h, m, s;
    const char* text;
  } cases[] = {
      {0, 0, 0, "00:00:00"}, {23, 59, 60, "23:59:60"}, {7, 5, 9, "07:05:09"},
      {99, 10, 0, "99:10:00"}, {100, 0, 0, "100:00:00"}, {-1, 5, 5, "-1:05:05"},
  };
  for (const Case& c : cases) {
    SetTime(c.h, c.m, c.s, 50);
    ClockTick();
    EXPECT_EQ(PanelText(60, 4, static_cast<int>(std::strlen(c.text))), c.text);
  }
}

TEST_F(PanelTest, NewAnimationInTheFirstTenthOfEveryFifthMinute) {
  struct Case {
    int h, m, s, hundredths;
    bool chooses;
  } cases[] = {
      {12, 5, 0, 3, true},   {12, 5, 0, 9, true},   {12, 0, 0, 0, true},  {12, 5, 0, 10, false},
      {12, 4, 0, 3, false},  {12, 5, 1, 3, false},  {23, 59, 0, 0, false},
  };
  for (const Case& c : cases) {
    // A column whose first frame is blank is never chosen, so finding
    // it still set shows that no choice was made.
    panel.animationGroup = 40;
    // Setting an animation by hand also keeps the choice of the first tick after PanelInit out of
    // this test, which would otherwise happen at any time of day.
    panel.animationColumn = 6;
    SetTime(c.h, c.m, c.s, c.hundredths);
    ClockTick();
    bool chose = !(panel.animationGroup == 40 && panel.animationColumn == 6);
    EXPECT_EQ(chose, c.chooses) << c.h << ":" << c.m << ":" << c.s << "." << c.hundredths;
  }
}

TEST_F(PanelTest, FirstTickChoosesAndBlankStartsAreNeverChosen) {
  // This time lies outside the five-minute rule, so each choice comes from PanelInit having
  // forgotten the last one. The fixed seed makes the draws the same in every run.
  SetTime(10, 1, 2, 50);
  RandomSeed(1234);
  std::set<std::pair<int, int>> seen;
  for (int i = 0; i < 3000; i++) {
    PanelInit();
    ClockTick();
    // These are ASSERTs because the same group and column are used to look into the table just
    // below.
    ASSERT_GE(panel.animationColumn, 1);
    ASSERT_LE(panel.animationColumn, 10);
    ASSERT_EQ(panel.animationGroup % 10, 0);
    ASSERT_FALSE(AnimationCellBlank(panel.animationGroup, panel.animationColumn))
        << panel.animationGroup << "," << panel.animationColumn;
    seen.insert({panel.animationGroup, panel.animationColumn});
  }
  // Five groups of ten columns make 50 animations, and 11 of them have a blank first frame.
  EXPECT_EQ(seen.size(), 39u);  // every animation that starts with something
}

// Rows count from 0 in groups of ten, columns from 1, and each cell is four characters. Only a
// blank first frame rules an animation out; a later frame may be blank, as row 46 of column 3 is.
TEST(AnimationTable, BlankFirstFramesAndTellingMembers) {
  std::set<std::pair<int, int>> blankFirst = {{1, 9}, {1, 10}, {2, 1}, {2, 10}, {3, 2}, {3, 3},
                                              {4, 6}, {4, 7},  {4, 8}, {4, 9},  {4, 10}};
  for (int g = 0; g < kAnimationGroups; g++)
    for (int c = 1; c <= kAnimationColumns; c++)
      EXPECT_EQ(AnimationCellBlank(g * 10, c), blankFirst.count({g, c}) == 1) << g << "," << c;

  struct Frame {
    int row, column;
    const char* cell;
  } frames[] = {
      {0, 1, "\xDB   "},  {2, 1, " \xF9  "},  {5, 1, "   \xDB"},  {9, 1, "\xFE   "},
      {0, 6, "\xDD   "},  {5, 6, "\xDB\xDB\xDB\xDB"},
      {10, 8, "\xDF\xDF\xDF\xDF"}, {13, 8, "\xDC\xDC\xDC\xDF"}, {19, 8, "\xDF\xDF\xDF\xDF"},
      {20, 3, "0123"},    {29, 3, "9012"},
      {40, 3, "   S"},    {45, 3, "g   "},    {46, 3, "    "},    {49, 3, "    "},
  };
  for (const Frame& f : frames) EXPECT_STREQ(AnimationCell(f.row, f.column), f.cell) << f.row << "," << f.column;
}

// A redraw with nothing changed paints the same cells again, over
// whatever was written on them since.
TEST_F(PanelTest, RedrawPaintsOverWhatWasWrittenSince) {
  ship.heading = 123;
  ship.sectorKnown = true;
  ship.sectorX = 12;
  promptText[0] = 0;
  std::vector<Cell> first, again;
  // The two passes differ only in the background. A cell still holding its background was not
  // drawn, so a redraw that skipped a cell because nothing had changed would leave an @ where the
  // first pass painted.
  for (uint8_t background : {'#', '@'}) {
    for (int r = 0; r < kVideoMaxRows; r++)
      for (int c = 0; c < kVideoCols; c++) VideoRow(r)[c] = Cell{background, 0x4F};
    DrawPanel();
    (background == '#' ? first : again) = ScreenCells();
  }
  for (size_t i = 0; i < first.size(); i++) {
    SCOPED_TRACE("cell " + std::to_string(i));
    bool drawn = first[i].ch != '#';
    EXPECT_EQ(again[i].ch != '@', drawn);
    if (drawn) {
      EXPECT_EQ(again[i].ch, first[i].ch);
      EXPECT_EQ(again[i].attr, first[i].attr);
    }
  }
  // One digit after three: the field must blank the cells of the old 1 and 2.
  ship.heading = 7;
  DrawPanel();
  EXPECT_EQ(PanelText(34, 5, 3), "  7");
}

// ---- redraws that keep rows from the last one ----

static void TypingArea() { windowRecords[3] = WindowRecord{2, kRows - 2, 75, kRows - 2, 1, 1, 0x1A}; }

// Ship-state changes and the things that write over the panel between
// two redraws, in an order where each leaves the next something to undo.
static const PanelStep kPanelSteps[] = {
    {"start", [] {}},
    {"impulse", [] { ship.motionState = 'I'; ship.speed = 0.35f; }},
    {"nothing changed", [] {}},
    {"dialog over the panel", OpenDialog},
    {"heading under the dialog", [] { ship.heading = 123; }},
    {"dialog closed over an older panel", CloseDialog},
    {"speed text longer than its field", [] { ship.motionState = 'W'; ship.speed = 1e30f; }},
    {"short speed again", [] { ship.speed = 12.0f; }},
    {"full-screen clear", [] { InWindow(edition->windows.full, TextClrScr); }},
    {"ship named and a prompt open", [] {
       // Both are set in one step, so the prompt hides the new ship title; it first appears when
       // the next step clears the prompt.
       std::strcpy(ship.shipName, "Imperial Cruiser: The Nova");
       std::strcpy(promptText, "Exit VTRX?  Y/N");
     }},
    {"prompt closed, commander named", [] {
       promptText[0] = 0;
       std::strcpy(ship.commanderName, "Picard");
     }},
    {"sensor display opened", [] {
       const char header[] = "Sector scan centered at 12,34";
       OpenSensorDisplay(header, sizeof header - 1);
     }},
    {"rows into the sensor window", [] { HostFeed("  1  *   @   .\r\n  2  .   .   +\r\n"); }},
    {"help page over the screen", [] {
       InWindow(edition->windows.help, [] {
         if (helpImage) RestoreArea(helpImage);
       });
     }},
    {"help screen shown and closed", [] {
       // The key is queued first, since nothing in the test can press one while ShowHelpScreen is
       // running.
       KeyPush(' ');
       ShowHelpScreen();
     }},
    // From here on one thing the panel shows at a time.
    {"sector known", [] { ship.sectorKnown = true; }},
    {"perimeter reached", [] { ship.sectorX = 32000; }},
    {"sector Y", [] { ship.sectorY = -17; }},
    {"inside again", [] { ship.sectorX = 5; }},
    {"sector X", [] { ship.sectorX = 6; }},
    {"the galaxy's edge moved to the ship", [] { settings.maxCoordinate = 6; }},
    {"sector lock", [] { ship.sectorLock = true; }},
    {"destination X", [] { ship.destinationX = 40; }},
    {"destination Y", [] { ship.destinationY = -40; }},
    {"desired speed", [] { ship.desiredSpeed = 0.5f; }},
    {"no desired speed", [] { ship.desiredSpeed = -1; }},
    {"no motion state", [] { ship.motionState = '?'; }},
    {"desired heading", [] { ship.desiredHeading = 45; }},
    {"bearing lock", [] { ship.bearingLock = -90; }},
    {"mine delay", [] { ship.mineDelay = 7; }},
    {"planet without a designator", [] { ship.planet = 0; }},
    {"target", [] { ship.target = 'Q'; }},
    {"phaser spread", [] { ship.phaserSpread = '3'; }},
    {"fire mode unknown", [] { ship.fireMode = 'X'; }},
    {"phasers armed", [] { ship.fireMode = 'P'; }},
    {"shields up", [] { ship.shieldsUp = true; }},
    {"cloak on", [] { ship.cloakOn = true; }},
    {"missile volley armed", [] { ship.missileVolleyArmed = true; }},
    {"auto orbit off", [] { ship.autoOrbit = !ship.autoOrbit; }},
    {"logging", [] { loggingOn = true; }},
    {"online", [] { online = true; }},
    {"screen set up anew with 25 rows", [] { ResetScreen(25); }},
    {"and with 50 rows", [] {
       ResetScreen(kRows);
       TypingArea();
     }},
    {"nothing changed after all that", [] {}},
};

// Loopback is switched on before the port is opened, so the test needs no serial hardware.
// StopScreen undoes these steps in reverse order and leaves loopback on until the port is closed.
static void StartScreen() {
  FreshScreen(kRows);
  UartUseLoopback(true);
  PortOpen(1);
  DrawStartScreens();
}

static void StopScreen() {
  ReleaseStartScreens();
  PortClose();
  UartUseLoopback(false);
}

TEST_F(PanelTest, KeptRowsLeaveWhatAFullRedrawLeaves) {
  // The list holds one outcome per step, and its beeps add up over the run. The first beep comes
  // when sectorX reaches 32000, the second when the limit moves to 6, where the ship already is;
  // it was inside in between. The indexes 2 and 3 below are the steps before and at the opening of
  // the dialog, so a step inserted ahead of them shifts both.
  std::vector<PanelOutcome> full =
      ExpectKeptRowsLeaveWhatFullRedrawsLeave(kPanelSteps, PanelRun{StartScreen, StopScreen, [] { return panel.atPerimeter; }});
  // The steps reach what they are about.
  EXPECT_EQ(full.back().beeps, 2);
  EXPECT_NE(full[3].cells, full[2].cells);  // the dialog shows beside the panel
}
