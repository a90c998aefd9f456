/*
 * Feeds escape sequences one byte at a time to AnsiTranslate and checks the text it hands back,
 * the colours and cursor it leaves, and the cells it erases. Returned text is not written to the
 * screen here, so cursor changes come from the sequences themselves. Parser and colours persist
 * between bytes, so the tests before the last begin with FreshScreen, and the table tests repeat
 * it for each case. The last one sets up the older edition's windows by hand, because its cursor
 * rules differ.
 */
#include "screen/ansi.h"

#include <gtest/gtest.h>

#include "older/frame2.h"
#include "support/edition_guard.h"
#include "support/screen_fixture.h"

// Feeds bytes to the emulator alone and returns everything it handed back.
static std::string Translate(const std::string& bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    // The result is appended by its length before the next call, so nothing here needs it to
    // outlive that call.
    const AnsiText& t = AnsiTranslate(b);
    out.append(t.s, t.n);
  }
  return out;
}

// In attr the low four bits are the foreground, with 8 as the bright bit, the next three the
// background, and the top bit blink: 0x71 is foreground 1 on background 7. SGR numbers colours
// differently, so 31 gives 4 and 34 gives 1.
struct ColourCase {
  const char* input;
  const char* text;
  uint8_t attr;  // text attribute after the last character
};

TEST(AnsiColour, SgrCases) {
  const ColourCase cases[] = {
      {"\x1b[1;31mx", "x", 0x0C},         // light red on black
      {"\x1b[32mx", "x", 0x0A},           // initial bold makes light green
      {"\x1b[mx", "x", 0x07},             // reset
      {"\x1b[0mx", "x", 0x07},
      {"\x1b[m\x1b[31mx", "x", 0x04},     // red, bold gone after reset
      {"\x1b[0m\x1b[31mx", "x", 0x04},
      {"\x1b[;mx", "x", 0x0A},            // changes nothing
      {"\x1b[0;34;47mx", "x", 0x71},      // blue on white
      {"\x1b[0;5;32mx", "x", 0x82},       // blink bit
      {"\x1b[38mx", "x", 0x0A},           // sets the change, no colour
      {"\x1b[48mx", "x", 0x0A},           // ignored
  };
  for (const ColourCase& c : cases) {
    FreshScreen();
    EXPECT_EQ(Translate(c.input), c.text) << c.input;
    EXPECT_EQ(text.attr, c.attr) << c.input;
  }
}

TEST(AnsiColour, ReverseSwapsInTheStoredStateEachTime) {
  FreshScreen();
  Translate("\x1b[0m\x1b[7mx");
  EXPECT_EQ(ansi.foreground, 0);
  EXPECT_EQ(ansi.background, 7);
  EXPECT_EQ(text.attr, 0x70);
  // Reverse is still on. Code 33 stores foreground 6 beside background 7, and the swap turns that
  // into 7 on 6, hence 0x67.
  Translate("\x1b[33mx");  // yellow foreground, then swapped once more
  EXPECT_EQ(ansi.foreground, 7);
  EXPECT_EQ(ansi.background, 6);
  EXPECT_EQ(text.attr, 0x67);
}

struct CursorCase {
  const char* input;
  int x, y;  // expected cursor, from 10,10 in the 25-row terminal window
};

TEST(AnsiCursor, MovesInTheTerminalWindow) {
  // Sequences give the row first, the expectations x first. An absolute move outside the window is
  // dropped whole, while a relative one stops at the edge: 20 up from row 10 ends at 1.
  const CursorCase cases[] = {
      {"\x1b[H", 1, 1},       {"\x1b[;H", 1, 1},     {"\x1b[5;10H", 10, 5},
      {"\x1b[30;10H", 10, 10}, {"\x1b[5;81H", 10, 10}, {"\x1b[5;10f", 10, 5},
      {"\x1b[A", 10, 9},      {"\x1b[3A", 10, 7},    {"\x1b[20A", 10, 1},
      {"\x1b[B", 10, 11},     {"\x1b[99B", 10, 25},  {"\x1b[5C", 15, 10},
      {"\x1b[99C", 80, 10},   {"\x1b[4D", 6, 10},    {"\x1b[99D", 1, 10},
      {"\x1b[s\x1b[1;1H\x1b[u", 10, 10},
  };
  for (const CursorCase& c : cases) {
    FreshScreen(50);
    TextGotoXY(10, 10);
    Translate(c.input);
    // Skipping the first byte keeps a raw escape out of the failure message.
    EXPECT_EQ(TextWhereX(), c.x) << c.input + 1;
    EXPECT_EQ(TextWhereY(), c.y) << c.input + 1;
  }
}

TEST(AnsiCursor, MovesBeyondA43RowWindowAreIgnored) {
  FreshScreen(43);  // terminal window of 18 rows
  TextGotoXY(10, 10);
  // Row 20 would be valid in the 25-row window, but this one ends at 18.
  Translate("\x1b[20;1H");
  EXPECT_EQ(TextWhereY(), 10);
  Translate("\x1b[20B");  // goes for row 25, outside: ignored
  EXPECT_EQ(TextWhereY(), 10);
}

TEST(AnsiCursor, SavedPositionIsUsedOnce) {
  FreshScreen();
  TextGotoXY(4, 4);
  Translate("\x1b[s\x1b[9;9H\x1b[u");
  EXPECT_EQ(TextWhereX(), 4);
  // Nothing is saved any more, so the restore leaves the cursor at 9,9.
  Translate("\x1b[9;9H\x1b[u");
  EXPECT_EQ(TextWhereX(), 9);
  EXPECT_EQ(TextWhereY(), 9);
}

TEST(AnsiErase, DisplayAndLine) {
  FreshScreen();
  for (int r = 1; r <= 25; r++) {
    TextGotoXY(1, r);
    TextWrite("abcdefghij");
  }
  TextGotoXY(5, 10);
  Translate("\x1b[J");  // no parameter: nothing
  // Window row 1 is screen row 23 here, so row 10 is screen row 32.
  EXPECT_EQ(ScreenText(32, 1, 3), "abc");
  Translate("\x1b[0J");  // rows 10..25, whole rows
  EXPECT_EQ(ScreenText(32, 1, 3), "   ");
  EXPECT_EQ(ScreenText(31, 1, 3), "abc");
  EXPECT_EQ(TextWhereX(), 5);
  EXPECT_EQ(TextWhereY(), 10);
  TextGotoXY(5, 3);
  Translate("\x1b[K");
  EXPECT_EQ(ScreenText(25, 1, 10), "abcd      ");
  Translate("\x1b[1J");
  EXPECT_EQ(ScreenText(23, 1, 3), "   ");
  Translate("\x1b[44m\x1b[2J");
  EXPECT_EQ(TextWhereX(), 1);
  EXPECT_EQ(TextWhereY(), 1);
  EXPECT_EQ(text.attr & 0x70, 0);  // background black for the clear
}

struct PassThroughCase {
  const char* name;
  std::string input;
  std::string text;
};

TEST(AnsiMalformed, PassedThroughAsText) {
  // Splitting the literals ends the hex escape: in "\x1b" "ab" the letters would otherwise be read
  // as more hex digits.
  const PassThroughCase cases[] = {
      {"esc then letter", "\x1b" "x", "\x1b" "x"},
      {"second escape", "\x1b[3\x1b" "ab", "\x1b[3\x1b" "ab"},
      {"second introducer", "\x1b[[", "\x1b[["},
      {"unexpected character", "\x1b[2q", "\x1b[2q"},
      {"three-digit parameter", "\x1b[123A", "\x1b[123A"},
      {"backspace", "\x08", std::string("\x08 \x08")},
      {"over-long", "\x1b[" + std::string(49, '1') + "z",
       "\x1b[" + std::string(49, '1') + "z"},
  };
  for (const PassThroughCase& c : cases) {
    FreshScreen();
    EXPECT_EQ(Translate(c.input), c.text) << c.name;
    EXPECT_EQ(ansi.pendingLength, 0) << c.name;
  }
}

TEST(AnsiMalformed, OverLongSequenceFlushesAtFiftyOneCharacters) {
  FreshScreen();
  // Escape, bracket and 49 digits make 51 characters.
  std::string seq = "\x1b[" + std::string(49, '1');
  EXPECT_EQ(Translate(seq), seq);  // the 51st character flushes
  EXPECT_EQ(ansi.pendingLength, 0);
  EXPECT_EQ(Translate("A"), "A");  // and the parser is idle again
}

TEST(AnsiMalformed, ThreeDigitsMoveUpOneBeforeTheText) {
  FreshScreen();
  TextGotoXY(3, 5);
  // The final A still acts as a move up by one, from row 5 to 4, though the sequence also comes
  // back as text.
  EXPECT_EQ(Translate("\x1b[123A"), "\x1b[123A");
  EXPECT_EQ(TextWhereY(), 4);
}

TEST(AnsiControls, VerticalTabAndFormFeed) {
  FreshScreen();
  TextGotoXY(6, 6);
  TextWrite("x");
  EXPECT_EQ(Translate("\x0b"), "");
  EXPECT_EQ(TextWhereX(), 1);
  EXPECT_EQ(TextWhereY(), 1);
  EXPECT_EQ(Translate("\x0c"), "");
  EXPECT_EQ(ScreenText(28, 6, 6), " ");
}

TEST(AnsiOlderEdition, CursorRulesBoundedByTheWindow) {
  EditionGuard older(kEdition2);
  VideoReset(25);
  SetUpWindows(kWindowTable2, kWindowCount2);
  AnsiInit();
  RestoreWindow(windowRecords[1]);  // 48x22 at the top left

  TextGotoXY(10, 5);
  // Inside the window this edition returns blanks instead of moving the cursor; from column 47
  // three more would pass 48, so it returns nothing and stops at the edge.
  EXPECT_EQ(Translate("\x1b[3C"), "   ");  // blanks, written by the caller
  TextGotoXY(47, 5);
  EXPECT_EQ(Translate("\x1b[3C"), "");
  EXPECT_EQ(TextWhereX(), 48);
  // Row 23 is outside, so the column must stay 48 and not become 1.
  Translate("\x1b[23;1H");
  EXPECT_EQ(TextWhereX(), 48);
  Translate("\x1b[22;48H");
  EXPECT_EQ(TextWhereX(), 48);
  EXPECT_EQ(TextWhereY(), 22);
  Translate("\x1b[1;1H\x1b[40B");
  EXPECT_EQ(TextWhereY(), 22);
  Translate("\x1b[1;49H");
  EXPECT_EQ(TextWhereX(), 1);
}
