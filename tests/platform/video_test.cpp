/*
 * Checks the text layer by writing through its window and reading the cells back from the screen
 * rows. The fixture resets a 25-row screen and sets a small window before each test, so cursor
 * positions start afresh. Window edges count from 0 on the screen, while the cursor counts from 1
 * inside the window. The scrolling test sets up its own screens and keeps a plain grid in step
 * with them, comparing every cell at the end of each case.
 */
#include "platform/video.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TextLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VideoReset(25);
    TextWindow(10, 5, 19, 7);  // 10 x 3
    TextSetAttr(0x1E);
  }

  const Cell& At(int col, int row) { return VideoRow(row)[col]; }

  std::string Row(int row) {
    std::string s;
    for (int c = 10; c <= 19; c++) s += static_cast<char>(At(c, row).ch);
    return s;
  }
};

TEST_F(TextLayerTest, WritingTheLastColumnWrapsAtOnce) {
  TextWrite("0123456789");
  EXPECT_EQ(Row(5), "0123456789");
  EXPECT_EQ(TextWhereX(), 1);
  EXPECT_EQ(TextWhereY(), 2);
  EXPECT_EQ(At(20, 5).ch, ' ') << "nothing outside the window";
}

TEST_F(TextLayerTest, WrapOnTheLastRowScrollsWithABlankRowInTheAttribute) {
  TextGotoXY(1, 3);
  TextSetAttr(0x2F);
  TextWrite("abcdefghij");
  EXPECT_EQ(Row(6), "abcdefghij");
  EXPECT_EQ(Row(7), "          ");
  EXPECT_EQ(At(10, 7).attr, 0x2F);
  EXPECT_EQ(TextWhereY(), 3);
  EXPECT_EQ(At(10, 4).ch, ' ') << "the row above the window stays";
}

TEST_F(TextLayerTest, CarriageReturnLineFeedAndBackspace) {
  TextWrite("abc\rX");
  EXPECT_EQ(Row(5).substr(0, 3), "Xbc");
  // X left the cursor in column 2: the first backspace moves to column 1, the second stays there,
  // and Y replaces X.
  TextWrite("\b\bY");
  EXPECT_EQ(Row(5).substr(0, 3), "Ybc") << "backspace stops at column 1 and erases nothing";
  TextWrite("\n");
  EXPECT_EQ(TextWhereX(), 2) << "line feed keeps the column";
  EXPECT_EQ(TextWhereY(), 2);
  // The first line feed goes from row 2 to row 3, the last; the second scrolls the window by one,
  // taking row 1 out.
  TextWrite("\n\n");
  EXPECT_EQ(TextWhereY(), 3);
  EXPECT_EQ(Row(5).substr(0, 3), "   ") << "scrolled out";
}

TEST_F(TextLayerTest, MovesOutsideTheWindowAreIgnored) {
  // The only valid move. The next three miss the 10 x 3 window by column 11, row 4 and column 0,
  // and none may move the cursor even in part.
  TextGotoXY(4, 2);
  TextGotoXY(11, 1);
  TextGotoXY(1, 4);
  TextGotoXY(0, 1);
  EXPECT_EQ(TextWhereX(), 4);
  EXPECT_EQ(TextWhereY(), 2);
}

TEST_F(TextLayerTest, ClearToEndOfLineFromTheCursor) {
  TextWrite("abcdefghi");
  TextGotoXY(4, 1);
  TextClrEol();
  EXPECT_EQ(Row(5), "abc       ");
  EXPECT_EQ(TextWhereX(), 4);
}

// Scrolling windows of every shape against a plain grid scrolled cell by
// cell: rows outside the window, and columns beside it, stay put however
// often its rows have gone round.
TEST(VideoScroll, WindowsOfEveryShapeScrollLikeAGrid) {
  struct Case {
    int rows, left, top, right, bottom, lines;
  } cases[] = {
      {50, 0, 22, 79, 46, 1},   // full width, mid-screen
      {50, 0, 22, 79, 46, 60},  // round more than twice
      {25, 0, 0, 79, 24, 30},   // the whole screen
      {25, 0, 0, 47, 21, 5},    // narrower than the screen
      {25, 0, 16, 79, 40, 3},   // reaching below the screen
      {50, 0, 10, 79, 10, 3},   // one row
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.left << "," << k.top << "," << k.right << "," << k.bottom
                                    << " x" << k.lines);
    VideoReset(k.rows);
    std::vector<Cell> grid(k.rows * kVideoCols);
    // The attribute holds the row number, so a row that ends up in the wrong place differs in more
    // than its letters.
    for (int r = 0; r < k.rows; r++)
      for (int c = 0; c < kVideoCols; c++)
        grid[r * kVideoCols + c] = VideoRow(r)[c] = Cell{static_cast<uint8_t>('A' + (r + c) % 26), static_cast<uint8_t>(r)};
    TextWindow(k.left, k.top, k.right, k.bottom);
    // Starts on the window's last row, 25 for rows 22 to 46, so each line feed below scrolls
    // exactly once.
    TextGotoXY(1, k.bottom - k.top + 1);
    for (int n = 0; n < k.lines; n++) {
      // A new attribute for each line shows which scroll made a blank row.
      uint8_t attr = static_cast<uint8_t>(0x10 + n);
      TextSetAttr(attr);
      TextWrite("\r\n");
      TextWriteChar(static_cast<uint8_t>('a' + n % 26));
      // Copies from the top down, so each source row is read before it is overwritten. With a
      // window reaching to row 40 of a 25-row screen, row 24 has no row below it to copy and keeps
      // its cells.
      for (int r = k.top; r < k.bottom; r++)
        for (int c = k.left; c <= k.right; c++)
          if (r >= 0 && r + 1 < k.rows) grid[r * kVideoCols + c] = grid[(r + 1) * kVideoCols + c];
      if (k.bottom < k.rows)
        for (int c = k.left; c <= k.right; c++) grid[k.bottom * kVideoCols + c] = Cell{' ', attr};
      // Turns the cursor's row, counted from 1, into a screen row. The letter cannot have wrapped,
      // as the narrowest window has 48 columns; below the screen it leaves no mark.
      int row = text.top + text.y - 1;
      if (row < k.rows) grid[row * kVideoCols + k.left] = Cell{static_cast<uint8_t>('a' + n % 26), attr};
    }
    for (int r = 0; r < k.rows; r++)
      for (int c = 0; c < kVideoCols; c++) {
        ASSERT_EQ(VideoRow(r)[c].ch, grid[r * kVideoCols + c].ch) << "row " << r << " col " << c;
        ASSERT_EQ(VideoRow(r)[c].attr, grid[r * kVideoCols + c].attr) << "row " << r << " col " << c;
      }
  }
}

}  // namespace
