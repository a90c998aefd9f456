// vtrx2 playing the simulator's older game release over telnet: a course
// off both axes, the neutral zone, a long-range scan on its page. (Two
// players' enciphered radio through it is in radio_test.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "simulator_process.h"

namespace {

const char* const kSimulator = VANTARION_HOST_PATH;
const char* const kVtrx2 = VTRX2_PATH;
const int kWaitMs = 10000;

struct Game {
  Simulator sim;
  std::vector<Session*> players;
  std::vector<std::string> dirs;
  ~Game() {
    for (Session* s : players) SessionEnd(s);
    for (const std::string& d : dirs) TempDirRemove(d);
  }
};

bool StartOlder(Game* g, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"--release", "older", "--telnet", "0", "--fast", "--quick"};
  args.insert(args.end(), extra.begin(), extra.end());
  return StartSimulator(&g->sim, kSimulator, args, kWaitMs);
}

// A vtrx2 in its own folder on the simulator's telnet port.
Session* Join(Game* g) {
  g->dirs.push_back(TempDirMake());
  Session* s = SessionStart(kVtrx2, {"1", "telnet://" + g->sim.where}, 80, 25, g->dirs.back().c_str());
  if (s) g->players.push_back(s);
  return s;
}

// The terminal window is the left 48 columns of rows 1 to 22.
bool InTerminal(Session* s, const std::string& text) {
  for (int row = 1; row <= 22; row++)
    if (ScreenText(s, 1, row, 48).find(text) != std::string::npos) return true;
  return false;
}

bool WaitInTerminal(Session* s, const std::string& text) {
  return WaitFor(s, [&] { return InTerminal(s, text); }, kWaitMs);
}

// The sensor window: columns 49 to 80 of rows 1 to 17.
std::string SensorText(Session* s) {
  std::string all;
  for (int row = 1; row <= 17; row++) all += ScreenText(s, 49, row, 32) + "\n";
  return all;
}

// The panel box: columns 49 to 80 of rows 17 to 23; (col, row) inside it.
std::string PanelText(Session* s, int col, int row, int len) { return ScreenText(s, 48 + col, 16 + row, len); }

bool WaitPanel(Session* s, int col, int row, const std::string& text) {
  return WaitFor(s, [&] { return PanelText(s, col, row, (int)text.size()) == text; }, kWaitMs);
}

// Sector 345 is column 12, row 5 of the default galaxy; 387 is column 14,
// row 7: a course at 135 degrees, off both axes.
TEST(OlderGame, TheAutopilotFliesACourseOffBothAxesToASectorNumber) {
  Game g;
  ASSERT_TRUE(StartOlder(&g, {"--start", "345", "--tick", "150"}));
  Session* s = Join(&g);
  ASSERT_TRUE(s);
  ASSERT_TRUE(WaitPanel(s, 7, 5, " 345 ")) << ScreenDump(s);
  PressKey(s, "Alt-A");
  PressKey(s, "S");
  TypeText(s, "387");  // three digits end the entry by themselves
  ASSERT_TRUE(WaitPanel(s, 13, 5, " 387 ")) << ScreenDump(s);
  ASSERT_TRUE(WaitInTerminal(s, "Helm reports we are now heading 135 degrees")) << ScreenDump(s);
  PressKey(s, "Alt-A");
  PressKey(s, "W");
  TypeText(s, "1");
  PressKey(s, "Enter");
  // Arrived: the lock ends, the ship stops in the sector.
  ASSERT_TRUE(WaitFor(s, [&] { return PanelText(s, 7, 5, 5) == " 387 " && PanelText(s, 13, 5, 5) == "xxxxx"; },
                      4 * kWaitMs))
      << ScreenDump(s);
  EXPECT_TRUE(WaitInTerminal(s, "Helm reports we are at a dead stop, Sir!")) << ScreenDump(s);
  EXPECT_TRUE(WaitPanel(s, 7, 3, " stop")) << ScreenDump(s);
}

// The "Pha" lamp: lit (0x1C) while phasers are armed, dark (0x10) when not.
int PhaserLamp(Session* s) { return ScreenCell(s, 48 + 29, 16 + 4).fg.pc; }

TEST(OlderGame, PhasersAreNotArmedInTheNeutralZone) {
  Game g;
  ASSERT_TRUE(StartOlder(&g, {"--start", "290", "--tick", "150"}));
  Session* s = Join(&g);
  ASSERT_TRUE(s);
  ASSERT_TRUE(WaitPanel(s, 7, 5, " 290 ")) << ScreenDump(s);
  PressKey(s, "Alt-P");
  TypeText(s, "pha 10 2");
  PressKey(s, "Enter");
  ASSERT_TRUE(WaitInTerminal(s, "Weapons may not be used in the Neutral Zone")) << ScreenDump(s);
  EXPECT_EQ(PhaserLamp(s), 0) << "armed in the neutral zone";
  EXPECT_FALSE(InTerminal(s, "sca sh")) << ScreenDump(s);
  // One sector on, the same key arms them and scans the target.
  PressKey(s, "Alt-A");
  PressKey(s, "S");
  TypeText(s, "291");
  PressKey(s, "Alt-I");
  TypeText(s, "99");
  PressKey(s, "Enter");
  ASSERT_TRUE(WaitPanel(s, 7, 5, " 291 ")) << ScreenDump(s);
  PressKey(s, "Alt-P");
  EXPECT_TRUE(WaitInTerminal(s, "sca sh Z")) << ScreenDump(s);
  EXPECT_TRUE(WaitFor(s, [&] { return PhaserLamp(s) == 12; }, kWaitMs)) << ScreenDump(s);
}

TEST(OlderGame, ALongRangeScanFillsPageThree) {
  Game g;
  ASSERT_TRUE(StartOlder(&g, {"--start", "345"}));
  Session* s = Join(&g);
  ASSERT_TRUE(s);
  ASSERT_TRUE(WaitInTerminal(s, "Navigating in SS# 345")) << ScreenDump(s);
  PressKey(s, "Alt--");
  ASSERT_TRUE(WaitFor(s, [&] { return SensorText(s).find("Long Range Scan  (s: 345)") != std::string::npos; },
                      kWaitMs))
      << ScreenDump(s);
  // The rows between the bars, and nothing of the frame, inside the window.
  EXPECT_TRUE(WaitFor(s, [&] { return SensorText(s).find("305   325   345   365   385") != std::string::npos; },
                      kWaitMs))
      << ScreenDump(s);
  // Inside the display's own frame: the rows between the host's bars, and
  // none of the host's frame lines or bars.
  for (int row = 2; row <= 16; row++) {
    std::string inside = ScreenText(s, 50, row, 30);
    EXPECT_EQ(inside.find("\xE2\x95\x90"), std::string::npos) << row << ": " << inside;  // ═
    EXPECT_EQ(inside.find("\xE2\x95\x91"), std::string::npos) << row << ": " << inside;  // ║
  }
  EXPECT_EQ(ScreenText(s, 50, 3, 30), "   .     .     .     .     .  ");
  // The scan's end gave the terminal window back: the next report shows there.
  TypeText(s, "rep sys");
  PressKey(s, "Enter");
  EXPECT_TRUE(WaitInTerminal(s, "Systems Report")) << ScreenDump(s);
}

}  // namespace
