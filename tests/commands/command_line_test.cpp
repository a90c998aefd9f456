/*
 * Drives the one-line command editor and the macro file loader, and checks the text buffers, the
 * cells drawn in the typing row and the bytes that reach the loopback UART. The first fixture
 * frames a command window, then leaves window 1 current, so its tests can also check that an edit
 * drawn elsewhere gives back the current window and its cursor. Taking the sent bytes empties the
 * record, so a check sees only what went out since the one before. The second fixture needs
 * neither port nor frame: it writes small key files in a temporary directory and compares the
 * macro lines loaded from them.
 */
#include "commands/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "commands/send.h"
#include "platform/uart.h"
#include "serial/port.h"
#include "state/ship_state.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"

namespace {

constexpr int kCommandWindow = 3;
constexpr int kRows = 50;
// Row 49, since the frame's lower edge takes row 50.
constexpr int kTypingRow = kRows - 1;
constexpr int kFirstColumn = 3;  // screen column of the first typed character

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshScreen(kRows);
    FrameCommandWindow();
    ShipStateInit();
    SendInit();
    CommandLineInit();
    // Loopback is chosen before the port opens, so that the bytes sent through it can be read back
    // by Sent().
    UartUseLoopback(true);
    PortInit();
    PortOpen(1);
    // The terminal window is current, its cursor somewhere in the middle.
    TextGotoXY(5, 7);
  }
  void TearDown() override { PortClose(); }

  // The command window as start-up leaves it: framed, the record
  // describing the typing area.
  static void FrameCommandWindow() {
    SwitchToWindow(1, kCommandWindow);
    TextClrScr();
    DrawBox("", kDoubleFrame, 0x13, 0x13);
    FillAt(1, 1, 1, '>', 0x13);
    // Moves the left edge past the '>' so that the clear below does not wipe it. The frame has
    // column 1 and the '>' column 2, which puts the first typed character in column 3.
    TextWindow(text.left + 1, text.top, text.right, text.bottom);
    TextClrScr();
    // Gives up three columns on the right for the length counter: 79 becomes 76, so typing has
    // columns 3 to 76, 74 in all, and the counter 77 to 79.
    TextWindow(text.left, text.top, text.right - 3, text.bottom);
    // Must come before the switch back, while the narrowed area is still the current one.
    SaveWindow(&windowRecords[kCommandWindow]);
    SwitchBack(1);
  }

  static std::string Sent() { return UartLoopbackTakeSent(); }
  static void Type(const std::string& s) {
    for (char c : s) TypeChar(c);
  }
  // Reads n cells, whatever they hold: an n greater than the text length takes in the mark and the
  // blanks after it.
  static std::string Typed(int n) { return ScreenText(kTypingRow, kFirstColumn, kFirstColumn + n - 1); }
  static std::string Counter() { return ScreenText(kTypingRow, 77, 79); }
  // Both character and attribute must match, so the same character in the colour of typed text
  // does not pass for the mark.
  static bool MarkAt(int screenColumn) {
    return ScreenText(kTypingRow, screenColumn, screenColumn)[0] == static_cast<char>(kInputMark) &&
           ScreenAttr(screenColumn, kTypingRow) == kInputMarkAttr;
  }
  // The terminal window is active again, with its cursor where it was.
  static void ExpectTerminalWindowKept() {
    const WindowRecord& t = windowRecords[1];
    EXPECT_EQ(text.left, t.left);
    EXPECT_EQ(text.top, t.top);
    EXPECT_EQ(text.right, t.right);
    EXPECT_EQ(text.bottom, t.bottom);
    // The position SetUp chose with TextGotoXY(5, 7). A test that moves the cursor of window 1
    // itself cannot use this check.
    EXPECT_EQ(text.x, 5);
    EXPECT_EQ(text.y, 7);
  }
};

TEST_F(CommandLineTest, TypedCharactersShowWithMarkAndCounter) {
  Type("rot 45");
  EXPECT_STREQ(commandLine, "rot 45");
  EXPECT_EQ(Typed(6), "rot 45");
  EXPECT_TRUE(MarkAt(kFirstColumn + 6));
  EXPECT_EQ(Counter(), "  6");
  EXPECT_EQ(ScreenAttr(79, kTypingRow), kLengthAttr);
  EXPECT_EQ(ScreenText(kTypingRow, 80, 80), "\xBA");  // the frame is left alone
  ExpectTerminalWindowKept();
  // The command window's record keeps the typing position.
  EXPECT_EQ(windowRecords[kCommandWindow].x, 7);
  EXPECT_EQ(Sent(), "");
}

TEST_F(CommandLineTest, TypingStopsAt127Characters) {
  Type(std::string(127, 'a'));
  EXPECT_EQ(Counter(), "127");
  // The 128th character is dropped whole: text and counter both stay as they were.
  TypeChar('b');
  EXPECT_EQ(std::string(commandLine), std::string(127, 'a'));
  EXPECT_EQ(Counter(), "127");
  ExpectTerminalWindowKept();
}

TEST_F(CommandLineTest, LongLineWrapsSoItsLastPartStaysVisible) {
  std::string line;
  // Running letters make each position recognizable: characters 75 to 80 are "WXYZAB", so a wrap
  // off by one column would show.
  for (int i = 0; i < 80; i++) line += static_cast<char>('A' + i % 26);
  Type(line);
  // 74 columns: characters 75 to 80 remain, the mark after them.
  EXPECT_EQ(Typed(6), line.substr(74));
  EXPECT_TRUE(MarkAt(kFirstColumn + 6));
  // Columns 10 to 76, 67 cells: the wrap must wipe the first 74 characters, not just write over
  // the first few.
  EXPECT_EQ(ScreenText(kTypingRow, kFirstColumn + 7, 76), std::string(76 - kFirstColumn - 6, ' '));
  EXPECT_EQ(Counter(), " 80");
  // A redraw of the whole line shows the same.
  EraseLast();
  TypeChar(line.back());
  EXPECT_EQ(Typed(6), line.substr(74));
  EXPECT_TRUE(MarkAt(kFirstColumn + 6));
}

TEST_F(CommandLineTest, EraseLastAndClearLine) {
  Type("abc");
  EraseLast();
  EXPECT_STREQ(commandLine, "ab");
  // The fourth cell is where the mark stood after "abc"; it has to be blanked when the mark moves
  // left.
  EXPECT_EQ(Typed(4), std::string("ab") + static_cast<char>(kInputMark) + " ");
  EXPECT_EQ(Counter(), "  2");
  ExpectTerminalWindowKept();

  ClearLine();
  EXPECT_STREQ(commandLine, "");
  EXPECT_TRUE(MarkAt(kFirstColumn));
  EXPECT_EQ(Typed(4).substr(1), "   ");
  EXPECT_EQ(Counter(), "  0");

  EraseLast();  // nothing to take back
  EXPECT_STREQ(commandLine, "");
  EXPECT_TRUE(MarkAt(kFirstColumn));
  ExpectTerminalWindowKept();
}

TEST_F(CommandLineTest, MacroEndingInMarkerIsSentAtOnce) {
  Type("ab");
  // The marker at the very end is what triggers sending. Each ^M goes out as a return, and the
  // text bypasses the line, so the half-typed "ab" survives.
  InsertText("flu^Mshi up^M");
  EXPECT_EQ(Sent(), "flu\rshi up\r");
  EXPECT_STREQ(commandLine, "ab");
  EXPECT_TRUE(MarkAt(kFirstColumn + 2));
  ExpectTerminalWindowKept();
}

TEST_F(CommandLineTest, OtherTextIsAppendedAsFarAsItFits) {
  struct Case {
    std::string before, inserted, after;
  };
  // A marker in the middle or a lone '^' at the end does not send. Text that is too long is cut,
  // not refused: 120 characters leave room for 7 of the 10 digits.
  const Case cases[] = {
      {"", "send A ", "send A "},
      {"x", "    ", "x    "},
      {"ab", "", "ab"},
      {"mid^Mdle", "end^", "mid^Mdleend^"},
      {std::string(120, 'a'), "0123456789", std::string(120, 'a') + "0123456"},
      {std::string(127, 'a'), "z", std::string(127, 'a')},
  };
  for (const Case& c : cases) {
    CommandLineInit();
    InsertText(c.before.c_str());
    InsertText(c.inserted.c_str());
    EXPECT_EQ(std::string(commandLine), c.after) << c.before << " + " << c.inserted;
    EXPECT_EQ(Sent(), "");
  }
  CommandLineInit();
  InsertText("send A ");
  EXPECT_EQ(Typed(7), "send A ");
  EXPECT_TRUE(MarkAt(kFirstColumn + 7));
  EXPECT_EQ(Counter(), "  7");
  ExpectTerminalWindowKept();
}

TEST_F(CommandLineTest, CtrlEnterTypesTheMarkerWhereItFits) {
  struct Case {
    int before;
    std::string added;
  };
  // The blank after "^M" keeps the insert from being sent at once, and EraseLast then takes one
  // character back. With 124 before, all three fit and the blank goes. With 125 the blank is cut,
  // so the M goes and '^' stays. With 126 only the '^' fitted, and it goes.
  const Case cases[] = {{0, "^M"}, {124, "^M"}, {125, "^"}, {126, ""}};
  for (const Case& c : cases) {
    CommandLineInit();
    InsertText(std::string(c.before, 'a').c_str());
    InsertText("^M ");
    EraseLast();
    EXPECT_EQ(std::string(commandLine), std::string(c.before, 'a') + c.added) << c.before;
  }
}

TEST_F(CommandLineTest, SendLineRemembersTheLineForRepeat) {
  Type("sca sh");
  SendLine();
  EXPECT_EQ(Sent(), "sca sh\r");
  EXPECT_STREQ(lastCommand, "sca sh");
  EXPECT_STREQ(commandLine, "");
  EXPECT_TRUE(MarkAt(kFirstColumn));
  // Six cells: the rest of the old text and the old mark in column 9 must be gone.
  EXPECT_EQ(Typed(7).substr(1), "      ");
  EXPECT_EQ(Counter(), "  0");
  ExpectTerminalWindowKept();

  // Alt-B appends it to what is typed now; Enter sends the whole.
  Type("x ");
  // The remembered line holds no return and does not end in the marker, so it is appended and
  // waits for Enter.
  InsertText(lastCommand);
  EXPECT_STREQ(commandLine, "x sca sh");
  SendLine();
  EXPECT_EQ(Sent(), "x sca sh\r");
}

TEST_F(CommandLineTest, EnterOnAnEmptyLineSendsALoneReturn) {
  SendLine();
  EXPECT_EQ(Sent(), "\r");
  EXPECT_STREQ(lastCommand, "");
}

TEST_F(CommandLineTest, BackTabTakesBackUpToFourTrailingBlanks) {
  struct Case {
    std::string before, after;
  };
  // Five blanks after "a" leave one, because one call takes four at most. It stops at the first
  // other character, so the blank inside "a b" stays.
  const Case cases[] = {
      {"abc    ", "abc"}, {"word  ", "word"}, {"a     ", "a "}, {"ab", "ab"}, {"", ""}, {"    ", ""},
      {"a b", "a b"},
  };
  for (const Case& c : cases) {
    CommandLineInit();
    InsertText(c.before.c_str());
    BackTab();
    EXPECT_EQ(std::string(commandLine), c.after) << "'" << c.before << "'";
  }
  ExpectTerminalWindowKept();
}

class MacroFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TempDirEnter(&dir);
    CommandLineInit();
  }
  void TearDown() override { TempDirLeave(&dir); }

  // Binary mode keeps the line ends exactly as given, and "wb" empties the file, so a second call
  // replaces the first contents. The return type is void because ASSERT_NE needs that.
  static void WriteFile(const std::string& bytes) {
    std::FILE* f = std::fopen("vtrx3.key", "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  TempDir dir;
};

TEST_F(MacroFileTest, TenLinesAndALongOne) {
  std::string file;
  std::string lines[11];
  for (int k = 1; k <= 10; k++) {
    lines[k] = k == 4 ? std::string(200, 'x') : "macro " + std::to_string(k) + "^M";
    file += lines[k] + "\r\n";
  }
  WriteFile(file);
  LoadMacros("vtrx3.key");
  for (int k = 1; k <= 10; k++)
    EXPECT_EQ(std::string(macroLines[k]), k == 4 ? std::string(127, 'x') : lines[k]) << k;
  for (int k = 11; k <= kMacroCount; k++) EXPECT_STREQ(macroLines[k], "") << k;
}

TEST_F(MacroFileTest, LineEndsAndEndOfText) {
  // LF alone, a blank line kept as an empty macro, no end after the last.
  WriteFile("one\n\nthree\r\nfour");
  LoadMacros("vtrx3.key");
  EXPECT_STREQ(macroLines[1], "one");
  EXPECT_STREQ(macroLines[2], "");
  EXPECT_STREQ(macroLines[3], "three");
  EXPECT_STREQ(macroLines[4], "four");
  EXPECT_STREQ(macroLines[5], "");

  // Byte 0x1A ends the text, so "junk" is not read. Macro 3 held "three" from the first load, so
  // this also shows that a load clears old lines.
  WriteFile("a\r\nb\r\n\x1Ajunk\r\n");
  LoadMacros("vtrx3.key");
  EXPECT_STREQ(macroLines[2], "b");
  EXPECT_STREQ(macroLines[3], "");
}

TEST_F(MacroFileTest, OnlyFortyEightLinesAreRead) {
  std::string file;
  for (int k = 1; k <= 50; k++) file += "m" + std::to_string(k) + "\r\n";
  WriteFile(file);
  LoadMacros("vtrx3.key");
  EXPECT_STREQ(macroLines[1], "m1");
  EXPECT_STREQ(macroLines[48], "m48");
}

TEST_F(MacroFileTest, MissingFileGivesEmptyMacros) {
  WriteFile("old\r\n");
  LoadMacros("vtrx3.key");
  // Shows that a macro was really there, so the empty lines below come from the second load and
  // not from the start state.
  ASSERT_STREQ(macroLines[1], "old");
  std::remove("vtrx3.key");
  LoadMacros("vtrx3.key");
  for (int k = 1; k <= kMacroCount; k++) EXPECT_STREQ(macroLines[k], "") << k;
}

// Places that never end or block on open: start-up must not wait for
// them. A huge sparse file of one endless line stands for a regular file
// that would take minutes to read through.
TEST_F(MacroFileTest, FilesThatNeverEndAreNotWaitedFor) {
  struct Place {
    const char* what;
    void (*make)();
  };
  const Place places[] = {
      {"/dev/zero", [] { ASSERT_EQ(symlink("/dev/zero", "vtrx3.key"), 0); }},
      {"a FIFO", [] { ASSERT_EQ(mkfifo("vtrx3.key", 0600), 0); }},
      {"a 64 GB line", [] { WriteFile("m1\r\n"); ASSERT_EQ(truncate("vtrx3.key", 64L << 30), 0); }},
  };
  for (const Place& p : places) {
    // Removes the symlink itself, not the device it points to. On the first pass there is nothing
    // to remove.
    std::remove("vtrx3.key");
    p.make();
    // The load runs in a child process. If it hangs, the alarm kills the child after 5 seconds by
    // a signal, which is not exit code 0, so the test fails instead of waiting forever.
    EXPECT_EXIT(
        {
          alarm(5);
          LoadMacros("vtrx3.key");
          _exit(std::strcmp(macroLines[2], "") == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << p.what;
  }
}

}  // namespace
