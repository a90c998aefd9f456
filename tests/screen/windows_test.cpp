#include "screen/windows.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/screen_fixture.h"

TEST(WindowTable, RowDependentWindows) {
  struct Case {
    int rows, termTop, termBottom, cmdTop, cmdBottom;
  } cases[] = {{43, 23, 40, 41, 43}, {50, 23, 47, 48, 50}};
  for (const Case& c : cases) {
    FreshScreen(c.rows);
    EXPECT_EQ(windowRecords[1].top + 1, c.termTop);
    EXPECT_EQ(windowRecords[1].bottom + 1, c.termBottom);
    EXPECT_EQ(windowRecords[3].top + 1, c.cmdTop);
    EXPECT_EQ(windowRecords[3].bottom + 1, c.cmdBottom);
    EXPECT_EQ(windowRecords[12].bottom + 1, c.rows);
    EXPECT_EQ(windowRecords[7].attr, 0x13);
  }
}

TEST(DirectWrites, ClippingAtTheWindowEdges) {
  FreshScreen();
  RestoreWindow(windowRecords[7]);  // panel window, 80 wide, rows 17..22
  WriteAt(0, 1, "abc", 0x1B);
  WriteAt(81, 1, "abc", 0x1B);
  WriteAt(1, 7, "abc", 0x1B);
  EXPECT_EQ(ScreenText(17, 1, 3), "   ");
  EXPECT_EQ(ScreenText(23, 1, 3), "   ");
  WriteAt(80, 1, "xyz", 0x1B);  // the last column takes one character
  EXPECT_EQ(ScreenText(17, 79, 80), " x");
  EXPECT_EQ(ScreenText(18, 1, 1), " ");
  FillAt(5, 2, 0, '#', 0x1B);
  EXPECT_EQ(ScreenText(18, 5, 5), " ");
  FillAt(78, 2, 10, '#', 0x1C);
  EXPECT_EQ(ScreenText(18, 77, 80), " ###");
  EXPECT_EQ(ScreenAttr(80, 18), 0x1C);
}

TEST(DirectWrites, NeverMoveTheCursor) {
  FreshScreen();
  TextGotoXY(5, 3);
  WriteAt(1, 1, "hello", 0x02);
  FillAt(1, 2, 80, '-', 0x02);
  EXPECT_EQ(TextWhereX(), 5);
  EXPECT_EQ(TextWhereY(), 3);
}

TEST(DrawBox, TitlePlacementAndShrink) {
  FreshScreen();
  RestoreWindow(windowRecords[12]);  // 80 wide
  std::string title(39, 'T');
  DrawBox(title.c_str(), kDoubleFrame, 0x1A, 0x13);
  EXPECT_EQ(ScreenText(1, 20, 22), "\xCDTT");  // title from column 21
  EXPECT_EQ(ScreenText(1, 58, 60), "TT\xCD");  // through column 59
  EXPECT_EQ(ScreenText(1, 1, 1), "\xC9");
  EXPECT_EQ(ScreenText(50, 80, 80), "\xBC");
  EXPECT_EQ(text.left, 1);
  EXPECT_EQ(text.bottom, 48);
  UnframeWindow();
  EXPECT_EQ(text.left, 0);
  EXPECT_EQ(text.right, 79);
  EXPECT_EQ(text.bottom, 49);

  // A title of exactly W-2 characters replaces the whole top edge.
  FreshScreen();
  TextWindow(0, 0, 9, 4);
  DrawBox("12345678", kDoubleFrame, 0x1A, 0x13);
  EXPECT_EQ(ScreenText(1, 1, 10), "\xC9" "12345678\xBB");
  // A longer one is cut.
  TextWindow(0, 5, 9, 9);
  DrawBox("123456789ABC", kDoubleFrame, 0x1A, 0x13);
  EXPECT_EQ(ScreenText(6, 1, 10), "\xC9" "12345678\xBB");
}

TEST(SavedAreas, SizeAndRoundTrip) {
  FreshScreen(50);
  RestoreWindow(windowRecords[12]);
  EXPECT_EQ(AreaSize(), 8000);
  RestoreWindow(windowRecords[11]);
  EXPECT_EQ(AreaSize(), 80 * 43 * 2);

  RestoreWindow(windowRecords[5]);
  WriteAt(3, 2, "scan", 0x03);
  std::vector<uint8_t> block(AreaSize());
  SaveArea(block.data());
  TextClrScr();
  EXPECT_EQ(ScreenText(2, 3, 6), "    ");
  RestoreArea(block.data());
  EXPECT_EQ(ScreenText(2, 3, 6), "scan");
  EXPECT_EQ(ScreenText(2, 76, 76), " ");  // outside window 5: untouched
}

// A window reaching past the screen's foot or right edge keeps the cells
// off the screen as blanks on black and never writes them back.
TEST(SavedAreas, CellsOffTheScreenAreBlanksAndStayOff) {
  FreshScreen(25);
  TextWindow(76, 23, 83, 26);  // 8 columns, 4 rows: half of each off the screen
  WriteAt(1, 1, "abcd", 0x1E);
  WriteAt(1, 3, "efgh", 0x1E);  // off the screen: goes nowhere
  std::vector<uint8_t> block(AreaSize());
  SaveArea(block.data());
  for (int r = 0; r < 4; r++) {
    for (int c = 0; c < 8; c++) {
      bool on = r < 2 && c < 4;
      const uint8_t* cell = &block[2 * (r * 8 + c)];
      char want = on ? (r == 0 ? "abcd"[c] : ' ') : ' ';
      EXPECT_EQ(cell[0], want) << r << "," << c;
      if (!on) {
        EXPECT_EQ(cell[1], 0) << r << "," << c;
      }
    }
  }
  TextClrScr();
  RestoreArea(block.data());
  EXPECT_EQ(ScreenText(24, 77, 80), "abcd");
  EXPECT_EQ(ScreenText(25, 77, 80), "    ");
}

TEST(DirectWrites, RowsOfCellsAsOneRowAtATime) {
  struct Case {
    int rows, left, top, right, bottom;  // the window, 0-based
    int col, row, n, count;              // the write, window-relative
  } cases[] = {
      {50, 0, 16, 79, 21, 1, 1, 80, 6},   // the panel body
      {50, 74, 0, 79, 16, 1, 1, 6, 17},   // the indicator column
      {50, 10, 5, 20, 9, 3, 2, 20, 6},    // cut at the right edge and the foot
      {50, 70, 5, 85, 9, 5, 1, 12, 3},    // a window past the screen's right edge
      {25, 0, 20, 79, 30, 1, 2, 5, 9},    // past a 25-row screen's foot
      {50, 0, 5, 79, 9, 1, -1, 5, 4},     // from above the window: row 0 is nowhere
      {50, 0, 0, 79, 9, 1, -2, 5, 5},     // above the screen
      {50, -3, 5, 10, 9, 2, 1, 5, 2},     // a column left of the screen
      {50, 0, 5, 79, 9, 0, 1, 5, 2},      // column 0
      {50, 0, 5, 79, 9, 81, 1, 5, 2},     // right of the window
      {50, 0, 5, 79, 9, 1, 1, 0, 3},      // no cells
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "window " << c.left << "," << c.top << " to " << c.right << "," << c.bottom
                                    << ", write at " << c.col << "," << c.row);
    std::vector<Cell> cells;
    for (int i = 0; i < c.n * c.count; i++)
      cells.push_back(Cell{static_cast<uint8_t>('a' + i % 26), static_cast<uint8_t>(i % 251)});
    FreshScreen(c.rows);
    TextWindow(c.left, c.top, c.right, c.bottom);
    for (int i = 0; i < c.count; i++) WriteCellsAt(c.col, c.row + i, cells.data() + i * c.n, c.n);
    std::vector<Cell> expected = ScreenCells();
    FreshScreen(c.rows);
    TextWindow(c.left, c.top, c.right, c.bottom);
    WriteCellRowsAt(c.col, c.row, cells.data(), c.n, c.count);
    std::vector<Cell> got = ScreenCells();
    for (size_t i = 0; i < got.size(); i++)
      ASSERT_TRUE(got[i].ch == expected[i].ch && got[i].attr == expected[i].attr) << "cell " << i;
  }
}

TEST(SwitchIdiom, KeepsTheCurrentWindowsCursor) {
  FreshScreen();
  TextGotoXY(7, 4);
  SwitchToWindow(1, 7);
  TextGotoXY(1, 1);
  TextWrite("panel text moves the panel's cursor");
  SwitchBack(1);
  EXPECT_EQ(text.top, 22);
  EXPECT_EQ(TextWhereX(), 7);
  EXPECT_EQ(TextWhereY(), 4);
}
