/*
 * Checks line input by queuing the keys first and then calling TextReadLine, so nothing waits for
 * a typist. Each queued line includes Enter, which ends the read. The tests then compare the
 * returned text, the screen cells and the cursor.
 */
#include "platform/lineinput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/keys.h"
#include "platform/video.h"

namespace {

// The configuration window: screen columns 2 to 63, rows 2 to 16.
class LineInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VideoReset(25);
    KeyQueueClear();
    // These corners count from 0, while TextGotoXY and TextWhereX count from 1 inside the window.
    TextWindow(1, 1, 62, 15);
    TextSetAttr(0x07);
  }

  void Type(const std::string& keys) {
    for (char c : keys) KeyPush(static_cast<uint8_t>(c));
  }

  std::string Read(int max = 32) {
    char buf[64];
    int n = TextReadLine(buf, max);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
    return std::string(buf, n);
  }

  // Text of window row y (1-based), columns x0..x1.
  std::string Shown(int y, int x0, int x1) {
    std::string s;
    for (int x = x0; x <= x1; x++) s += static_cast<char>(VideoRow(text.top + y - 1)[text.left + x - 1].ch);
    return s;
  }
};

TEST_F(LineInputTest, EchoesAndEndsAtEnterOnTheNextRow) {
  TextWrite("Value: [5] ");
  Type("42\r");
  EXPECT_EQ(Read(), "42");
  EXPECT_EQ(Shown(1, 1, 14), "Value: [5] 42 ");
  EXPECT_EQ(TextWhereX(), 1);
  EXPECT_EQ(TextWhereY(), 2);
  EXPECT_EQ(KeyQueueLength(), 0);
}

TEST_F(LineInputTest, BackspaceErasesTypedTextButNeverThePrompt) {
  TextWrite("N: ");
  Type("12\b3\r");
  EXPECT_EQ(Read(), "13");
  EXPECT_EQ(Shown(1, 1, 6), "N: 13 ");

  TextWrite("M: ");
  // The first three Backspaces and the second one after 7 find nothing typed and must do nothing.
  Type("\b\b\b7\b\b9\r");
  EXPECT_EQ(Read(), "9");
  EXPECT_EQ(Shown(2, 1, 5), "M: 9 ");
}

// The scan code has to be discarded along with its 0, or Up would type an H.
TEST_F(LineInputTest, ExtendedAndControlKeysAreIgnored) {
  KeyPushExtended(72);  // Up: its scan code is 'H'
  Type("\x1b\t\n5");
  KeyPushExtended(83);
  Type("\r");
  EXPECT_EQ(Read(), "5");
  EXPECT_EQ(Shown(1, 1, 2), "5 ");
}

TEST_F(LineInputTest, AFullBufferTakesNoMore) {
  Type("12345\r");
  // The limit includes the closing NUL, so 4 leaves room for three characters.
  EXPECT_EQ(Read(4), "123");
  EXPECT_EQ(Shown(1, 1, 4), "123 ");
}

TEST_F(LineInputTest, BackspaceAcrossTheWrapOfTheLastColumn) {
  TextGotoXY(61, 3);
  Type("abc");  // b fills the last column, the cursor wraps, c starts row 4
  Type("\b\b");
  Type("z\r");
  // The Backspaces remove c and then b, back across the wrap. z refills column 62 and wraps the
  // cursor to row 4, so Enter ends on row 5.
  EXPECT_EQ(Read(), "az");
  EXPECT_EQ(Shown(3, 61, 62), "az");
  EXPECT_EQ(Shown(4, 1, 1), " ");
  EXPECT_EQ(TextWhereY(), 5);
}

TEST_F(LineInputTest, EnterOnTheLastRowScrollsTheWindow) {
  TextGotoXY(1, 15);
  TextWrite("last");
  Type("x\r");
  EXPECT_EQ(Read(), "x");
  // The scroll moves the typed row from 15 to 14, and the cursor stays on 15.
  EXPECT_EQ(Shown(14, 1, 5), "lastx");
  EXPECT_EQ(TextWhereY(), 15);
}

}  // namespace
