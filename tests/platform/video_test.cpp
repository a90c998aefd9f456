#include "platform/video.h"

#include <gtest/gtest.h>

#include <string>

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
  TextWrite("\b\bY");
  EXPECT_EQ(Row(5).substr(0, 3), "Ybc") << "backspace stops at column 1 and erases nothing";
  TextWrite("\n");
  EXPECT_EQ(TextWhereX(), 2) << "line feed keeps the column";
  EXPECT_EQ(TextWhereY(), 2);
  TextWrite("\n\n");
  EXPECT_EQ(TextWhereY(), 3);
  EXPECT_EQ(Row(5).substr(0, 3), "   ") << "scrolled out";
}

TEST_F(TextLayerTest, MovesOutsideTheWindowAreIgnored) {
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

}  // namespace
