/*
 * Checks that rows leaving the terminal window, by scrolling or by a clear, are kept with their
 * characters and colours, and that text can be found in them. Most tests feed host text or write
 * to a window, then read rows back by number. Numbers count from the first row ever added and run
 * on when the ring wraps, so an old number yields null once its row is overwritten.
 */
#include "screen/history.h"

#include <gtest/gtest.h>

#include <string>

#include "support/edition_guard.h"
#include "support/screen_fixture.h"

namespace {

// Trailing blanks are dropped, so a blank row reads as "". Colour is lost here, which is why the
// tests look at attr separately.
std::string RowText(const Cell* cells, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += static_cast<char>(cells[i].ch);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Line(int n) { return "line " + std::to_string(n); }

// Host lines into the terminal window of either edition: each that leaves
// its top is the history's newest row, cells and colours as shown.
TEST(History, RowsThatScrollOffTheTerminalWindowAreKeptAsShown) {
  struct Case {
    const EditionForms* edition;
    int rows, height, width;
  } cases[] = {{&kEdition3, 50, 25, 80}, {&kEdition2, 25, 22, 48}};
  for (const Case& k : cases) {
    EditionGuard guard(*k.edition);
    FreshScreen(k.rows);
    HostFeed("\x1b[1;31mred\x1b[0m plain\r\n");
    // With a height of 25 this makes 29 line ends in all, counting the one above: 24 bring the
    // cursor to the last row and 5 scroll.
    for (int n = 1; n < k.height + 4; n++) HostFeed(Line(n) + "\r\n");
    // The first row and four more have left the window.
    ASSERT_EQ(history.added, 5) << k.edition->name;
    const Cell* first = HistoryRow(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(RowText(first, kVideoCols), "red plain");
    EXPECT_EQ(first[0].attr, 0x0C) << "light red as shown";
    // Cell 4 is the "p" of "plain", the first character after the colour reset and a blank.
    EXPECT_EQ(first[4].attr, 0x07);
    for (int n = 1; n < 5; n++) EXPECT_EQ(RowText(HistoryRow(n), kVideoCols), Line(n));
    // A row wider than the window takes only the window's cells.
    HostFeed(std::string(k.width, 'w'));
    HostFeed("\r\n" + std::string(k.height, '\n'));
    bool found = false;
    // Searches every row kept, so the test need not know which number the wide row got.
    for (int64_t s = 0; s < history.added; s++)
      if (RowText(HistoryRow(s), kVideoCols) == std::string(k.width, 'w')) found = true;
    EXPECT_TRUE(found) << k.edition->name;
  }
}

TEST(History, OnlyTheTerminalWindowIsKept) {
  FreshScreen(50);
  const WindowRecord& sensor = windowRecords[edition->windows.sensor];
  // Makes this window the one TextWriteLn writes to; its lines must not reach the history.
  RestoreWindow(sensor);
  for (int n = 0; n < 40; n++) TextWriteLn("sensor text");
  RestoreWindow(windowRecords[edition->windows.command]);
  for (int n = 0; n < 10; n++) TextWriteLn("command text");
  EXPECT_EQ(history.added, 0);
}

TEST(History, TheRingKeepsTheNewestRowsWhenItWraps) {
  FreshScreen(50);
  Cell row[kVideoCols];
  for (int n = 0; n < kHistoryRows + 7; n++) {
    std::string t = Line(n);
    for (int i = 0; i < kVideoCols; i++) row[i] = Cell{static_cast<uint8_t>(i < static_cast<int>(t.size()) ? t[i] : ' '), static_cast<uint8_t>(n % 16)};
    HistoryAdd(row, 48);
  }
  EXPECT_EQ(HistoryOldest(), 7);
  EXPECT_EQ(HistoryRow(6), nullptr) << "overwritten";
  EXPECT_EQ(HistoryRow(kHistoryRows + 7), nullptr) << "not yet";
  // The oldest and newest rows kept, and the two on either side of the wrap.
  for (int64_t s : {int64_t{7}, int64_t{kHistoryRows - 1}, int64_t{kHistoryRows}, int64_t{kHistoryRows + 6}}) {
    const Cell* cells = HistoryRow(s);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(RowText(cells, kVideoCols), Line(static_cast<int>(s)));
    EXPECT_EQ(cells[0].attr, s % 16);
    EXPECT_EQ(cells[47].attr, s % 16);
    EXPECT_EQ(cells[48].attr, 0x07) << "past the row's width: blank";
  }
}

// A clear of the window (form feed, ESC [ 2 J) keeps what it blanks, up to
// the last row holding anything; a blank window adds nothing.
TEST(History, AClearKeepsWhatItClears) {
  for (const char* clear : {"\x0c", "\x1b[2J"}) {
    FreshScreen(50);
    // Four rows up to "three"; the blank rows below it must not be added.
    HostFeed("one\r\n\r\n\x1b[44m \x1b[0m\r\nthree");
    HostFeed(clear);
    ASSERT_EQ(history.added, 4) << "clear " << (clear[0] == 0x0c ? "FF" : "ED");
    EXPECT_EQ(RowText(HistoryRow(0), kVideoCols), "one");
    EXPECT_EQ(RowText(HistoryRow(1), kVideoCols), "");
    EXPECT_EQ(HistoryRow(2)[0].attr & 0x70, 0x10) << "a coloured blank counts";
    EXPECT_EQ(RowText(HistoryRow(3), kVideoCols), "three");
    HostFeed(clear);
    EXPECT_EQ(history.added, 4);
  }
}

TEST(History, TextIsFoundInARowWithoutRegardToCase) {
  Cell row[10];
  const char* t = "Shields UP";
  for (int i = 0; i < 10; i++) row[i] = Cell{static_cast<uint8_t>(t[i]), 0x07};
  EXPECT_TRUE(CellsHoldText(row, 10, "shields up"));
  // A match may start inside a word and run across a blank.
  EXPECT_TRUE(CellsHoldText(row, 10, "s U"));
  EXPECT_FALSE(CellsHoldText(row, 9, "shields up")) << "beyond the cells given";
  EXPECT_FALSE(CellsHoldText(row, 10, "shield down"));
  EXPECT_FALSE(CellsHoldText(row, 10, ""));
}

}  // namespace
