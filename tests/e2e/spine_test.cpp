// The terminal spine end to end: the built programs on a pseudo-terminal,
// with the host played on their COM line.
#include "harness.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <gtest/gtest.h>

namespace {

const char* const kVtrx3 = VTRX3_PATH;
const char* const kVtrx2 = VTRX2_PATH;

// Compared byte for byte, the leading bell and newline included. Line ends are bare newlines
// because RunToEnd strips the carriage returns before the comparison.
const char* const kUsage3 =
    "\a\n"
    "Vantarion Control Panel, Version 1.14\n"
    "Compiled:  15 February 1995\n"
    "Usage:  VTRX3 p<port> a$<address> i<irq>\n"
    "Where <port> is the com port number (1-4) [REQUIRED],\n"
    "      <address> is the base address of the port (in hexadecimal) [OPTIONAL],\n"
    "      <irq> is the IRQ number of the port [OPTIONAL].\n"
    "Parameters may appear in any order.\n"
    "Example:  \"vtrx3 p2 a$3f8 i5\" would start VTRX on com port 2\n"
    "      with a base address of 3f8h and IRQ 5.\n"
    "Program halted!\n";

// Closes every command-line refusal, whether a one-line message or the whole usage text comes
// before it.
const char* const kPointer3 = "Try 'vtrx3 --help' for the usage.\n";
const char* const kPointer2 = "Try 'vtrx2 --help' for the usage.\n";

const char* const kUsage2 =
    "Vantarion Control Panel, Version 1.03\n"
    "Compiled:  30 Aug 1993\n"
    "Usage:  VTRX2 <port>\n"
    "Where <port> is 1-4.\n"
    "Program halted!\n";

// Also the limit for most later waits on the screen and the host line, not for start-up alone.
const int kStartMs = 10000;  // start-up, generous for sanitizer builds
const int kExitMs = 10000;

// Ends the session when the scope is left, also when a failed ASSERT returns early from the test.
// s is null here after a failed start, or when a test has ended the session itself and cleared the
// pointer. A copy of the guard would end the same session twice.
struct SessionGuard {
  Session* s;
  ~SessionGuard() { SessionEnd(s); }
};

// Runs a program that is expected to end by itself; returns what it wrote
// to its terminal, carriage returns removed.
std::string RunToEnd(const char* binary, const std::vector<std::string>& args, int* code,
                     int cols = 80, int rows = 50, std::string* termiosDiff = nullptr) {
  SessionGuard g{SessionStart(binary, args, cols, rows, nullptr)};
  *code = -1;
  // Failures come back as text in parentheses instead of a test failure here, so the caller's
  // comparison of the output fails and prints the reason. The code stays -1 when the program did
  // not start.
  if (!g.s) return "(did not start)";
  if (!SessionWaitExit(g.s, kExitMs, code)) return "(did not end)\n" + ScreenDump(g.s);
  if (termiosDiff) *termiosDiff = SessionTermiosDiff(g.s);
  // The output is copied into the result before the guard's destructor ends the session.
  return StripCr(SessionOutput(g.s));
}

Session* StartVtrx3(int cols, int rows, const char* workdir = nullptr) {
  Session* s = SessionStart(kVtrx3, {"p1", "d{com}"}, cols, rows, workdir);
  // A missing start screen is recorded as a failure but the session is still returned, so a
  // caller's null check catches only a program that could not be started.
  if (s && !WaitForText(s, "Operating on Com port 1, address $3F8, IRQ 4.", kStartMs)) {
    ADD_FAILURE() << "vtrx3 did not show its start screen\n" << ScreenDump(s);
  }
  return s;
}

// vtrx2 takes the port as a bare number and the device as the second argument; the p-prefixed form
// of vtrx3 is an error here, as the "p2" case below shows.
Session* StartVtrx2() {
  Session* s = SessionStart(kVtrx2, {"2", "{com}"}, 80, 25, nullptr);
  if (s && !WaitForText(s, "Operating on Com Port 2", kStartMs)) {
    ADD_FAILURE() << "vtrx2 did not show its start screen\n" << ScreenDump(s);
  }
  return s;
}

// Polls a file the program writes; it tells nothing on its terminal when.
bool WaitForFileSize(const std::string& path, size_t size, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The size must match exactly: a file that has grown past it never satisfies the wait. The
  // existence check comes first so that waiting for size 0 means waiting for an empty file to be
  // created. The file is looked at before the deadline, so even a timeout of 0 gets one look.
  while (!FileExists(path) || FileRead(path).size() != size) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

TEST(SpineCommandLine, Vtrx3ErrorsAreOneLineAndAPointerToTheHelp) {
  // The cases pin the order of the checks. Parameters are taken from left to right and the first
  // bad one alone is reported: "x p0" names x, "p0 x" names port 0. A missing port is reported
  // only once the given parameters have passed, so "ifoo" complains of the IRQ while "i5 A1016"
  // complains of the port.
  struct Case {
    // The parameter letter may be in either case (P9, A1016). A hexadecimal value needs its $:
    // a3f8 is refused, while a$3f8 gets as far as the missing port.
    std::vector<std::string> args;
    const char* message;  // "" for the usage alone
  } cases[] = {
      {{}, ""},
      {{"p0"}, "Bad Com port number: 0\n"},
      {{"p5"}, "Bad Com port number: 5\n"},
      {{"P9"}, "Bad Com port number: 9\n"},
      {{"p"}, "Bad Com port number: \n"},
      {{"p-1"}, "Bad Com port number: -1\n"},
      {{"x"}, "Bad Parameter: x\n"},
      {{"p2", "x"}, "Bad Parameter: x\n"},
      {{"x", "p0"}, "Bad Parameter: x\n"},
      {{"p0", "x"}, "Bad Com port number: 0\n"},
      {{"a3f8"}, "Bad Com port address: 3f8\n"},
      {{"p2", "a12345x7"}, "Bad Com port address: 12345x\n"},  // cut to 6 first
      {{"ifoo"}, "Bad Com port IRQ: foo\n"},
      {{"p2", "i$G"}, "Bad Com port IRQ: $G\n"},
      {{"a$3f8"}, "Missing Com port number.\n"},
      {{"i5", "A1016"}, "Missing Com port number.\n"},
      {{"--helpme"}, "Bad Parameter: --helpme\n"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE("vtrx3 " + joined);
    int code;
    std::string diff;
    std::string expected = *c.message ? std::string(c.message) : std::string(kUsage3);
    EXPECT_EQ(RunToEnd(kVtrx3, c.args, &code, 80, 50, &diff), expected + kPointer3);
    EXPECT_EQ(code, 2);
    // The difference is filled in only when the program ended, so an empty one proves something
    // only together with the output check above.
    EXPECT_EQ(diff, "");
  }
}

TEST(SpineCommandLine, Vtrx2ErrorsAreOneLineAndAPointerToTheHelp) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
    // Only a call without any parameter brings the usage; a bad port gets its message and the
    // pointer. The last case shows that the first argument decides, even when a good port follows
    // it.
    bool usage;  // the usage text follows
  } cases[] = {
      {{}, "Missing parameter.\n", true},
      {{"0"}, "Error in command line.  Com port: 0\n", false},
      {{"5"}, "Error in command line.  Com port: 5\n", false},
      {{"p2"}, "Error in command line.  Com port: p2\n", false},
      {{"x", "2"}, "Error in command line.  Com port: x\n", false},
  };
  for (const Case& c : cases) {
    // The case without arguments has no args[0] to name.
    SCOPED_TRACE("vtrx2 " + (c.args.empty() ? std::string() : c.args[0]));
    int code;
    EXPECT_EQ(RunToEnd(kVtrx2, c.args, &code, 80, 25),
              std::string(c.message) + (c.usage ? kUsage2 : "") + kPointer2);
    EXPECT_EQ(code, 2);
  }
}

TEST(SpineStartUp, PortThatCannotBeOpenedIsOneLineBeforeAnyScreen) {
  struct Case {
    const char* binary;
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {kVtrx3, {"p1", "d/nonexistent"}, "Cannot open Com port 1 (/nonexistent): No such file or directory\n"},
      {kVtrx3, {"d/nonexistent", "p3"}, "Cannot open Com port 3 (/nonexistent): No such file or directory\n"},
      {kVtrx2, {"2", "/nonexistent"}, "Cannot open Com port 2 (/nonexistent): No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    int code;
    std::string diff;
    // The whole output must equal the one line, so a single escape sequence written before the
    // port is opened would fail this. That keeps the message on the user's own screen.
    EXPECT_EQ(RunToEnd(c.binary, c.args, &code, 80, 50, &diff), c.line);
    EXPECT_NE(code, 0);
    EXPECT_EQ(diff, "");
  }
}

TEST(SpineStartUp, TerminalTooSmallIsRefusedInTwoLines) {
  struct Case {
    const char* binary;
    std::vector<std::string> args;
    // Sizes just below the limit: one row short, one column short, both far too small, and one row
    // short for vtrx2.
    int cols, rows;
    const char* refusal;
    const char* size;
  } cases[] = {
      {kVtrx3, {"p1", "d{com}"}, 80, 42, "VTRX3 requires EGA or VGA!\n", "by 43 rows (it is 80 by 42)"},
      {kVtrx3, {"p1", "d{com}"}, 79, 50, "VTRX3 requires EGA or VGA!\n", "by 43 rows (it is 79 by 50)"},
      {kVtrx3, {"p1", "d{com}"}, 40, 20, "VTRX3 requires EGA or VGA!\n", "by 43 rows (it is 40 by 20)"},
      {kVtrx2, {"2", "{com}"}, 80, 24, "VTRX2 needs an 80-column, 25-row screen.\n", "by 25 rows (it is 80 by 24)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    int code;
    std::string diff;
    std::string out = RunToEnd(c.binary, c.args, &code, c.cols, c.rows, &diff);
    const std::string refusal = c.refusal;
    // This has to be an ASSERT: with output shorter than the refusal, such as "(did not start)",
    // the substr below would throw.
    ASSERT_EQ(out.compare(0, refusal.size(), refusal), 0) << out;
    std::string rest = out.substr(refusal.size());
    EXPECT_NE(rest.find(c.size), std::string::npos) << rest;
    EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 1) << rest;  // the size line alone
    EXPECT_EQ(code, 1);
    EXPECT_EQ(diff, "");
  }
}

// Host lines that fill a terminal window of the given height and width
// exactly: the last has no line end, so line i ends up on window row i.
struct HostPage {
  // Bytes in the host's eight-bit character set with ANSI colour sequences among them; the rows
  // hold the same text as UTF-8, without the colours. Element i of rows belongs to window row i +
  // 1.
  std::string bytes;              // what the host sends
  std::vector<std::string> rows;  // what each window row then shows
};

// The first four lines carry the colours and special characters that ExpectHostPage looks for at
// fixed places, and the fifth tests the width, so a page needs at least five rows. The two-digit
// line number takes columns 1 to 3 with its space, which puts the tested text at column 4.
HostPage MakeHostPage(int height, int width) {
  HostPage p;
  for (int i = 1; i <= height; i++) {
    char number[16];
    snprintf(number, sizeof number, "%02d ", i);
    std::string sent, shown;
    switch (i) {
      case 1: sent = "\033[1;31mRED"; shown = "RED"; break;
      case 2: sent = "\033[34;47mBLUE"; shown = "BLUE"; break;
      case 3: sent = "\033[5;33mBLINK"; shown = "BLINK"; break;
      // Bytes 1, 3 and 127 are control codes in ASCII but have glyphs in the PC character set, and
      // the window must show those glyphs.
      case 4: sent = "\001\263\311\315\273\333\260\177\003"; shown = "☺│╔═╗█░⌂♥"; break;
      case 5:  // up to the last column but one: the full width, no wrap
        // With a width of 80 this adds 76 digits to the 3 characters of the number, so the line
        // ends in column 79.
        for (int k = 0; k < width - 4; k++) sent += (char)('0' + k % 10);
        shown = sent;
        break;
      default: sent = shown = "filler line " + std::string(number, 2); break;
    }
    // The reset at the start of each line keeps the colours of one line from running into the next
    // and makes the number light grey. A line end after the last line would scroll the first row
    // out of the window.
    p.bytes += "\033[0m" + std::string(number) + sent + (i < height ? "\r\n" : "");
    p.rows.push_back(std::string(number) + shown);
  }
  return p;
}

// The page's rows at top..top+height-1 (columns 1..width), with colours.
void ExpectHostPage(Session* s, const HostPage& p, int top, int width) {
  for (size_t i = 0; i < p.rows.size(); i++) {
    std::string shown = ScreenText(s, 1, top + (int)i, width);
    // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // erased.
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, p.rows[i]) << "window row " << i + 1 << "\n" << ScreenDump(s);
  }
  ScreenCellInfo number = ScreenCell(s, 1, top);
  EXPECT_EQ(number.fg.pc, 7) << "after ESC[0m: light grey";
  EXPECT_EQ(number.bg.pc, 0);
  // The numbers checked are PC palette indexes, which order the colours differently from ANSI. Red
  // is 1 in ESC[31m but 4 on the PC, and bold adds 8, giving 12; blue is 4 in ESC[34m but 1 here.
  ScreenCellInfo red = ScreenCell(s, 4, top);
  EXPECT_EQ(red.fg.pc, 12) << "ESC[1;31m: light red";
  EXPECT_EQ(red.bg.pc, 0);
  ScreenCellInfo blue = ScreenCell(s, 4, top + 1);
  EXPECT_EQ(blue.fg.pc, 1) << "ESC[34;47m: blue on light grey";
  EXPECT_EQ(blue.bg.pc, 7);
  ScreenCellInfo blink = ScreenCell(s, 4, top + 2);
  EXPECT_EQ(blink.fg.pc, 6) << "ESC[5;33m: brown, blinking";
  EXPECT_TRUE(blink.blink);
  // "04 " fills columns 1 to 3 and the smiley column 4, so the second and third special characters
  // are in columns 5 and 6.
  EXPECT_EQ(ScreenCell(s, 5, top + 3).codepoint, 0x2502u);  // host byte 0xB3
  EXPECT_EQ(ScreenCell(s, 6, top + 3).codepoint, 0x2554u);  // host byte 0xC9
}

TEST(SpineHostText, Vtrx3ShowsHostTextInTheTerminalWindow) {
  struct Case {
    int cols, rows;  // the user's terminal
    // A terminal between the two modes gets the smaller one: 49 rows are not enough for 50, so 43
    // are used and the rest stays blank.
    int screenRows;  // the text mode it gets
  } cases[] = {{80, 50, 50}, {80, 43, 43}, {100, 49, 43}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    SessionGuard g{StartVtrx3(c.cols, c.rows)};
    ASSERT_NE(g.s, nullptr);
    // The terminal window ends three rows above the bottom of the screen: row 47 of 50, which
    // gives 25 lines, or row 40 of 43, which gives 18.
    int top = 23, bottom = c.screenRows - 3;
    HostPage page = MakeHostPage(bottom - top + 1, 80);
    ASSERT_TRUE(HostSend(g.s, page.bytes));
    // The last line sent is waited for on the last window row. Once it stands there, the rows
    // above have been received too and none has scrolled away.
    ASSERT_TRUE(WaitForText(g.s, page.rows.back(), kStartMs, bottom)) << ScreenDump(g.s);
    ExpectHostPage(g.s, page, top, 80);
    // Nothing of it outside the window, nothing beyond the 80 x R screen.
    EXPECT_EQ(ScreenRow(g.s, top - 1).find("filler"), std::string::npos);
    EXPECT_EQ(ScreenCell(g.s, 1, bottom + 1).text, "╔") << "the command window's frame";
    for (int r = c.screenRows + 1; r <= c.rows; r++) EXPECT_EQ(ScreenRow(g.s, r), "") << r;
    // Only the 100-column case has columns to look at here; for the others the width asked for is
    // 0.
    for (int r = 1; r <= c.screenRows; r++) EXPECT_EQ(ScreenText(g.s, 81, r, c.cols - 80).find_first_not_of(' '), std::string::npos);
  }
}

TEST(SpineHostText, Vtrx2ShowsHostTextInTheLeftColumns) {
  SessionGuard g{StartVtrx2()};
  ASSERT_NE(g.s, nullptr);
  // The window is 22 rows by 48 columns, so the long fifth line ends in column 47. The sensor
  // frame starts in column 49 and must survive the host's text.
  HostPage page = MakeHostPage(22, 48);
  ASSERT_TRUE(HostSend(g.s, page.bytes));
  ASSERT_TRUE(WaitForText(g.s, page.rows.back(), kStartMs, 22)) << ScreenDump(g.s);
  ExpectHostPage(g.s, page, 1, 48);
  for (int r = 2; r <= 16; r++) EXPECT_EQ(ScreenCell(g.s, 49, r).text, "║") << "sensor frame, row " << r;
}

// Every terminal mode the program set is undone after its last take-over.
void ExpectTerminalGivenBack(Session* s) {
  EXPECT_EQ(SessionTermiosDiff(s), "");
  EXPECT_FALSE(ScreenAltActive(s));
  EXPECT_TRUE(ScreenCursorVisible(s));
  std::string out = SessionOutput(s);
  // The search starts at the last switch to the alternate screen, so that a mode reset before an
  // earlier hand-back does not count for the final one.
  size_t taken = out.rfind("\033[?1049h");
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_NE(taken, std::string::npos) << "the alternate screen was never taken";
  std::string after = out.substr(taken);
  EXPECT_NE(after.find("\033[?1049l"), std::string::npos);
  EXPECT_NE(after.find("\033[?25h"), std::string::npos);
  // The optional modes must be switched off only if the program ever switched them on, hence the
  // search through the whole output first and through the tail second.
  if (out.find("\033[?1036h") != std::string::npos) {
    EXPECT_NE(after.find("\033[?1036l"), std::string::npos) << "meta-sends-escape left on";
  }
  if (out.find("\033[?1000h") != std::string::npos) {
    EXPECT_NE(after.find("\033[?1000l"), std::string::npos) << "mouse reporting left on";
    EXPECT_NE(after.find("\033[?1006l"), std::string::npos) << "SGR mouse form left on";
  }
  if (out.find("\033[>4;1m") != std::string::npos) {
    // Both forms are accepted because a parameter left out of the sequence means 0.
    EXPECT_TRUE(after.find("\033[>4m") != std::string::npos ||
                after.find("\033[>4;0m") != std::string::npos)
        << "modified-key reporting left on";
  }
}

TEST(SpineResize, ASmallerTerminalShowsTheSizeNeededAndTheScreenComesBackWhole) {
  SessionGuard g{StartVtrx3(80, 50)};
  ASSERT_NE(g.s, nullptr);
  // The clock and the panel animation redraw themselves: rows that change
  // while nothing happens are left out of the comparison below.
  std::vector<std::string> before, moving(51);
  // Screen rows count from 1: row r is before[r - 1] but moving[r], which is why moving has 51
  // elements and its first stays unused.
  for (int r = 1; r <= 50; r++) before.push_back(ScreenRow(g.s, r));
  for (int sample = 0; sample < 20; sample++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int r = 1; r <= 50; r++)
      if (ScreenRow(g.s, r) != before[r - 1]) moving[r] = "moves";
  }
  // Bounds the rows left out, so that the comparison at the end still covers nearly the whole
  // screen.
  ASSERT_LT(std::count(moving.begin(), moving.end(), "moves"), 5) << ScreenDump(g.s);

  SessionResize(g.s, 60, 30);
  // The notice asks for the 50 rows of the layout the program started with, although 43 rows would
  // be enough for a fresh start.
  ASSERT_TRUE(WaitForText(g.s, "Make it at least 80 x 50", kStartMs, 16)) << ScreenDump(g.s);
  // Centred: the 27 characters leave 33 of the 60 columns, so 16 spaces come first.
  EXPECT_EQ(ScreenRow(g.s, 15), "                Terminal too small: 60 x 30");
  for (int r = 1; r <= 30; r++) {
    if (r == 15 || r == 16) continue;
    EXPECT_EQ(ScreenRow(g.s, r), "") << "row " << r << " of a cut screen";
  }
  // Play goes on meanwhile: keys reach the host, the host's text is taken.
  TypeText(g.s, "shi up\r");
  EXPECT_TRUE(HostExpect(g.s, "shi up\r", kStartMs));
  ASSERT_TRUE(HostSend(g.s, "Greetings from the host.\r\n"));
  // The clock and the animation normally keep the screen changing, so 300 ms without output shows
  // that they are held back as well as the host's text.
  ASSERT_TRUE(WaitForQuiet(g.s, 300, kStartMs)) << "drawn over the notice";
  EXPECT_EQ(ScreenRow(g.s, 15), "                Terminal too small: 60 x 30") << ScreenDump(g.s);

  SessionResize(g.s, 80, 50);
  ASSERT_TRUE(WaitForText(g.s, "Greetings from the host.", kStartMs)) << ScreenDump(g.s);
  // The bottom right corner is waited for as well, since the greeting may be on screen before the
  // rest of the redraw has arrived.
  ASSERT_TRUE(WaitFor(g.s, [&] { return ScreenText(g.s, 80, 50, 1) == "╝"; }, kStartMs));
  EXPECT_EQ(ScreenDump(g.s).find("Terminal too small"), std::string::npos);
  // The same layout, whole: as before but for what happened while it was
  // small, the host's line in the terminal window and the command typed.
  int hostRow = 0;
  for (int r = 1; r <= 50; r++) {
    // Row 49 is the command line, where the typed text went; its start is checked separately
    // below.
    if (!moving[r].empty() || r == 49) continue;
    if (ScreenRow(g.s, r) == "Greetings from the host.") {
      EXPECT_EQ(hostRow, 0) << "twice";
      hostRow = r;
      continue;
    }
    EXPECT_EQ(ScreenRow(g.s, r), before[r - 1]) << "row " << r;
  }
  // hostRow is still 0 if the greeting was never found, which fails here too.
  EXPECT_TRUE(hostRow >= 23 && hostRow <= 47) << hostRow;
  EXPECT_EQ(ScreenText(g.s, 1, 49, 3), "║>☼");
}

TEST(SpineShutdown, SignalsAndTheExitKeyGiveTheTerminalBack) {
  struct Case {
    const char* name;
    int signal;          // 0: the exit prompt, Alt-X then Y
    const char* opener;  // a key that blocks in a screen of its own first, or ""
    const char* shown;   // what that screen shows
  } cases[] = {
      {"SIGTERM", SIGTERM, "", ""}, {"SIGHUP", SIGHUP, "", ""}, {"SIGINT", SIGINT, "", ""},
      {"SIGQUIT", SIGQUIT, "", ""}, {"Alt-X Y", 0, "", ""},
      // The status of a signal is the same wherever the program waits.
      {"SIGTERM in the help screen", SIGTERM, "Alt-V", "Help Screen"},
      {"SIGINT in the settings dialog", SIGINT, "Ctrl-2", "Maximum X or Y Coordinate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionGuard g{StartVtrx3(80, 50)};
    ASSERT_NE(g.s, nullptr);
    TypeText(g.s, "\003");  // Ctrl-C is a key like any other, not a signal
    int code = -1;
    EXPECT_FALSE(SessionWaitExit(g.s, 500, &code)) << "Ctrl-C ended it";
    if (*c.opener) {
      PressKey(g.s, c.opener);
      // The screen must be up before the signal goes out, or the signal could arrive while the
      // program is still in its main loop and the case would test nothing new.
      ASSERT_TRUE(WaitForText(g.s, c.shown, kStartMs)) << ScreenDump(g.s);
    }
    if (c.signal) {
      SessionSignal(g.s, c.signal);
    } else {
      PressKey(g.s, "Alt-X");
      PressKey(g.s, "Y");
    }
    ASSERT_TRUE(SessionWaitExit(g.s, kExitMs, &code));
    // 128 plus the signal number is the form a shell reports: 143 for SIGTERM, 130 for SIGINT.
    // Leaving by the exit prompt gives 0.
    EXPECT_EQ(code, c.signal ? 128 + c.signal : 0);
    ExpectTerminalGivenBack(g.s);
  }
}

TEST(SpineBurst, OneMegabyteWhileTheProgramIsBusyArrivesWhole) {
  SessionGuard g{StartVtrx3(80, 50)};
  ASSERT_NE(g.s, nullptr);
  const std::string log = SessionWorkdir(g.s) + "/VTRX3.LOG";
  const int top = 23, bottom = 47;

  std::string burst;
  std::vector<std::string> lines;
  // Each line is 38 characters plus a line end, so the loop stops at 26215 lines and 1048598
  // bytes. The numbering makes a lost or repeated line visible. The line end goes before each line
  // but the first, so the last line stays on the bottom row of the window.
  while (burst.size() < (1u << 20)) {
    char line[64];
    snprintf(line, sizeof line, "burst %06zu the quick brown fox jumps", lines.size() + 1);
    if (!lines.empty()) burst += "\r\n";
    lines.push_back(line);
    burst += line;
  }

  // Logging on (the change prompt, L): the log keeps what was received.
  PressKey(g.s, "Alt-K");
  PressKey(g.s, "L");
  // The empty file shows that logging is on. Sending earlier could leave the first bytes out of
  // the log.
  ASSERT_TRUE(WaitForFileSize(log, 0, kStartMs)) << "no log file";

  // The help screen holds the main loop, so the burst piles up in the line.
  PressKey(g.s, "Alt-V");
  ASSERT_TRUE(WaitForText(g.s, "Help Screen", kStartMs)) << ScreenDump(g.s);
  bool sent = false;
  std::atomic<bool> done{false};
  // HostSend needs its own thread because it blocks while the line is full. Until the join below
  // use only EXPECT: an ASSERT would return with the thread still joinable, and its destructor
  // would terminate the test program. sent is a plain bool and may be read only after the join.
  std::thread host([&] {
    sent = HostSend(g.s, burst, 180000);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_FALSE(done) << "the whole burst fitted in before the program read any";
  EXPECT_TRUE(WaitForText(g.s, "Help Screen", 0));
  EXPECT_FALSE(WaitForText(g.s, "burst", 0)) << "text shown while the help screen is up";
  // Leaving the help screen lets the main loop read again, which frees the blocked sender.
  PressKey(g.s, "Space");
  host.join();
  ASSERT_TRUE(sent) << "the program stopped taking the burst";

  ASSERT_TRUE(WaitForText(g.s, lines.back(), 120000, bottom)) << ScreenDump(g.s);
  for (int r = top; r <= bottom; r++)
    EXPECT_EQ(ScreenRow(g.s, r), lines[lines.size() - (size_t)(bottom - r) - 1]) << "row " << r;

  PressKey(g.s, "Alt-K");  // logging off closes the file
  PressKey(g.s, "L");
  ASSERT_TRUE(WaitForFileSize(log, burst.size(), 30000))
      << "log holds " << FileRead(log).size() << " of " << burst.size() << " bytes";
  std::string logged = FileRead(log);
  // The size check above keeps logged[differ] in range. Counting to the first difference lets a
  // failure name an offset instead of printing a megabyte twice.
  size_t differ = 0;
  while (differ < burst.size() && logged[differ] == burst[differ]) differ++;
  EXPECT_EQ(differ, burst.size()) << "the log departs from what was sent at byte " << differ;
}

TEST(SpineIdle, NothingHappeningCostsAlmostNoCpu) {
  SessionGuard g{StartVtrx3(80, 50)};
  ASSERT_NE(g.s, nullptr);
  // The panel clock and animation never let the screen fall quiet: give
  // start-up a moment instead.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  long before = SessionCpuTimeMs(g.s);
  ASSERT_GE(before, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  long used = SessionCpuTimeMs(g.s) - before;
  // This allows 5 percent of one processor; a loop that polled without sleeping would use close to
  // the full 3000 ms.
  EXPECT_LT(used, 150) << "ms of CPU in 3 s of idling";
  // A program that had ended would use no CPU either, so it must still be running for the figure
  // to count.
  EXPECT_TRUE(SessionRunning(g.s));
}

// The length is given because the string holds zero bytes, at which a plain literal would be cut.
// Numbers are stored low byte first: 00 7D is 7D00 hex, the 32000 that the start screen shows.
std::string DefaultConfigTail() { return std::string("\x00\x7D\x01\x45\x32\x00\x50\xC3", 8); }

TEST(SpineConfig, MissingFileIsCreatedWithTheDefaults) {
  SessionGuard g{StartVtrx3(80, 50)};
  ASSERT_NE(g.s, nullptr);
  EXPECT_TRUE(WaitForText(g.s, "Maximum Coordinate:  32000", kStartMs));
  std::string cfg = FileRead(SessionWorkdir(g.s) + "/vtrx3.cfg");
  ASSERT_EQ(cfg.size(), 203u);
  EXPECT_EQ(cfg.substr(0, 195), std::string(195, '\0'));
  EXPECT_EQ(cfg.substr(195), DefaultConfigTail());
}

TEST(SpineConfig, ExistingFileIsReadAndKept) {
  std::string dir = TempDirMake();
  // Filled with a value other than the zeros of a new file, so that writing the defaults over this
  // part would show in the final comparison.
  std::string cfg(195, '\x5A');
  cfg += std::string("\xD2\x04\x01\x43\x19\x00\x10\x27", 8);  // 1234, sound, C, 25, 10000
  ASSERT_TRUE(FileWrite(dir + "/vtrx3.cfg", cfg));
  {
    // The inner scope ends the session before the file is compared, so a change made while the
    // program shuts down would be seen as well.
    SessionGuard g{StartVtrx3(80, 50, dir.c_str())};
    ASSERT_NE(g.s, nullptr);
    EXPECT_TRUE(WaitForText(g.s, "Maximum Coordinate:  1234", kStartMs)) << ScreenDump(g.s);
    EXPECT_TRUE(WaitForText(g.s, "Alt-U scans the 3 closest ships.", 0));
  }
  EXPECT_EQ(FileRead(dir + "/vtrx3.cfg"), cfg);
  TempDirRemove(dir);
}

TEST(SpineConfig, ShortFileEndsWithAnIoErrorReport) {
  std::string dir = TempDirMake();
  ASSERT_TRUE(FileWrite(dir + "/vtrx3.cfg", std::string(100, '\0')));
  // Started directly, since StartVtrx3 would wait for a start screen that this run is not expected
  // to reach.
  SessionGuard g{SessionStart(kVtrx3, {"p1", "d{com}"}, 80, 50, dir.c_str())};
  ASSERT_NE(g.s, nullptr);
  int code = -1;
  ASSERT_TRUE(SessionWaitExit(g.s, kExitMs, &code)) << ScreenDump(g.s);
  EXPECT_NE(code, 0);
  std::string out = StripCr(SessionOutput(g.s));
  // One line, on the terminal as it was found.
  size_t taken = out.rfind("\033[?1049l");
  // The sequence that leaves the alternate screen is 8 characters long, and the report is what
  // follows its last use. If it was never written, the whole output is the report.
  std::string report = taken == std::string::npos ? out : out.substr(taken + 8);
  // The first newline must also be the last character, so there is exactly one line. An empty
  // report would pass, as npos equals 0 - 1, but the search for the file name below fails on it.
  EXPECT_EQ(report.find('\n'), report.size() - 1) << report;
  EXPECT_NE(report.find("vtrx3.cfg"), std::string::npos) << report;
  EXPECT_EQ(SessionTermiosDiff(g.s), "");
  EXPECT_FALSE(ScreenAltActive(g.s));
  // The short file must be left as it was, not filled up with defaults.
  EXPECT_EQ(FileRead(dir + "/vtrx3.cfg").size(), 100u);
  SessionEnd(g.s);
  // Cleared so that the guard does not end the session a second time. The session is ended by hand
  // here to have the program gone before its directory is removed.
  g.s = nullptr;
  TempDirRemove(dir);
}

}  // namespace
