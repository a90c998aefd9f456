// The terminal window's history end to end: the wheel as the terminal
// reports it, Shift-PgUp and Alt-G open the split view; live text goes on
// below it, hot keys still send, Escape gives the whole window back.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

const int kStartMs = 10000;
const int kShowMs = 5000;

struct SessionGuard {
  Session* s;
  ~SessionGuard() { SessionEnd(s); }
};

struct Edition {
  const char* name;
  const char* binary;
  std::vector<std::string> args;
  int rows;
  const char* started;
  int top, height, width;  // the terminal window, 1-based top row
  const char* shields;     // what Alt-S sends
};

const Edition kEditions[] = {
    {"vtrx3", VTRX3_PATH, {"p1", "d{com}"}, 50, "Operating on Com port 1", 23, 25, 80, "shi up\r"},
    {"vtrx2", VTRX2_PATH, {"2", "{com}"}, 25, "Operating on Com Port 2", 1, 22, 48, "shi\r"},
};

std::string Lines(const char* what, int from, int count) {
  std::string s;
  for (int n = from; n < from + count; n++) s += std::string(what) + " " + std::to_string(n) + "\r\n";
  return s;
}

// The row of the terminal window (1-based screen row) that shows text, or 0.
int RowShowing(Session* s, const Edition& e, const std::string& text) {
  for (int r = e.top; r < e.top + e.height; r++)
    if (ScreenText(s, 1, r, e.width).find(text) != std::string::npos) return r;
  return 0;
}

bool MarkerShown(Session* s, const Edition& e) { return RowShowing(s, e, "History") != 0; }

// An SGR mouse report at a cell of the terminal window.
std::string Wheel(bool up, const Edition& e) {
  return "\x1b[<" + std::string(up ? "64" : "65") + ";10;" + std::to_string(e.top + 4) + "M";
}

TEST(HistoryView, TheSplitViewLeavesTheGameGoingInBothEditions) {
  for (const Edition& e : kEditions) {
    SCOPED_TRACE(e.name);
    SessionGuard g{SessionStart(e.binary, e.args, 80, e.rows, nullptr)};
    ASSERT_NE(g.s, nullptr);
    ASSERT_TRUE(WaitForText(g.s, e.started, kStartMs)) << ScreenDump(g.s);
    ASSERT_TRUE(HostSend(g.s, Lines("old line", 0, 60)));
    ASSERT_TRUE(WaitFor(g.s, [&] { return RowShowing(g.s, e, "old line 59") != 0; }, kShowMs)) << ScreenDump(g.s);
    HostTake(g.s);

    // Three notches up, as the terminal reports them, in two reads.
    std::string notches = Wheel(true, e) + Wheel(true, e) + Wheel(true, e);
    TypeText(g.s, notches.substr(0, 7));
    TypeText(g.s, notches.substr(7));
    ASSERT_TRUE(WaitFor(g.s, [&] { return MarkerShown(g.s, e); }, kShowMs)) << ScreenDump(g.s);
    int live = e.height / 3;  // about a third, give or take a row
    EXPECT_TRUE(WaitFor(g.s, [&] { return RowShowing(g.s, e, "old line " + std::to_string(59 - live - 9)) != 0; },
                        kShowMs))
        << "nine rows back from the live part\n" << ScreenDump(g.s);
    EXPECT_EQ(RowShowing(g.s, e, "old line 59"), e.top + e.height - 2) << "the live rows below";

    // Live text still arrives below; the game still reads it.
    ASSERT_TRUE(HostSend(g.s, "live text now\r\n"));
    ASSERT_TRUE(WaitFor(g.s, [&] { return RowShowing(g.s, e, "live text now") == e.top + e.height - 2; }, kShowMs))
        << ScreenDump(g.s);
    EXPECT_TRUE(MarkerShown(g.s, e));
    // A hot key still sends; typing still goes to the command line.
    ASSERT_TRUE(PressKey(g.s, "Alt-S"));
    EXPECT_TRUE(HostExpect(g.s, e.shields, kShowMs));
    TypeText(g.s, "rep sys");
    EXPECT_TRUE(WaitForText(g.s, "rep sys", kShowMs, e.rows - 1)) << ScreenDump(g.s);

    // Escape: the whole window as it is now.
    ASSERT_TRUE(PressKey(g.s, "Escape"));
    ASSERT_TRUE(WaitFor(g.s, [&] { return !MarkerShown(g.s, e); }, kShowMs)) << ScreenDump(g.s);
    EXPECT_EQ(RowShowing(g.s, e, "old line " + std::to_string(61 - e.height + 1)), e.top);
    EXPECT_EQ(RowShowing(g.s, e, "live text now"), e.top + e.height - 2);

    // Shift-PgUp and Alt-G open it too; the wheel down past the newest
    // row closes it; Alt-G again closes it.
    ASSERT_TRUE(PressKey(g.s, "Shift-PgUp"));
    ASSERT_TRUE(WaitFor(g.s, [&] { return MarkerShown(g.s, e); }, kShowMs)) << ScreenDump(g.s);
    for (int i = 0; i < 12; i++) TypeText(g.s, Wheel(false, e));
    ASSERT_TRUE(WaitFor(g.s, [&] { return !MarkerShown(g.s, e); }, kShowMs)) << ScreenDump(g.s);
    ASSERT_TRUE(PressKey(g.s, "Alt-G"));
    ASSERT_TRUE(WaitFor(g.s, [&] { return MarkerShown(g.s, e); }, kShowMs)) << ScreenDump(g.s);
    ASSERT_TRUE(PressKey(g.s, "Alt-G"));
    ASSERT_TRUE(WaitFor(g.s, [&] { return !MarkerShown(g.s, e); }, kShowMs)) << ScreenDump(g.s);

    // Not one of the mouse reports was a key: nothing but the shields went out.
    EXPECT_EQ(HostReceived(g.s), e.shields);
  }
}

// A click, a release and a wheel outside the terminal window are dropped.
TEST(HistoryView, OtherMouseReportsDoNothing) {
  const Edition& e = kEditions[0];
  SessionGuard g{SessionStart(e.binary, e.args, 80, e.rows, nullptr)};
  ASSERT_NE(g.s, nullptr);
  ASSERT_TRUE(WaitForText(g.s, e.started, kStartMs)) << ScreenDump(g.s);
  HostTake(g.s);
  TypeText(g.s, "\x1b[<0;5;30M\x1b[<0;5;30m\x1b[<64;5;3M\x1b[<2;5;30M\x1b[M`!!");  // the last: over the sensor display
  TypeText(g.s, "xyzzy");
  EXPECT_TRUE(WaitForText(g.s, "xyzzy", kShowMs, e.rows - 1)) << ScreenDump(g.s);
  EXPECT_FALSE(MarkerShown(g.s, e));
  EXPECT_EQ(HostReceived(g.s), "");
  EXPECT_EQ(ScreenText(g.s, 1, e.rows - 1, 80).find("<"), std::string::npos) << "nothing of a report typed";
}

}  // namespace
