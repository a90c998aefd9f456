// vtrx2 against the simulator's older game release, end to end: the
// autopilot flies to a sector number and stops there; the panel at the
// galaxy's edge and the titles the reports teach.
#include <string>
#include <vector>

#include "player.h"
#include "simulator_process.h"
#include "testfiles.h"

namespace {

const char* const kVtrx2 = VTRX2_PATH;
const char* const kSimulator = VANTARION_HOST_PATH;

int BoxRow(int r) { return 16 + r; }
int BoxCol(int c) { return 48 + c; }

TEST(OlderSimulator, AutopilotFliesToTheSectorNumberAndStopsThere) {
  PlayerDir dir;
  const std::string log = dir.path + "/typed.log";
  Simulator sim;
  ASSERT_TRUE(StartSimulator(&sim, kSimulator,
                             {"--fast", "--quick", "--release", "older", "--telnet", "0", "--scenario", "autopilot",
                              "--start", "290", "--tick", "150", "--log", log},
                             kWaitMs));
  // The older edition names the line without the newer edition's "d".
  PlayerSession g{SessionStart(kVtrx2, {"1", "telnet://" + sim.where}, 80, 25, nullptr)};
  ASSERT_NE(g.s, nullptr);
  ASSERT_TRUE(WaitForCell(g.s, BoxCol(7), BoxRow(5), " 290 ")) << ScreenDump(g.s);

  // Four sectors on down the same column: the lock turns the ship to 180.
  PressKey(g.s, "Alt-A");
  TypeText(g.s, "s294");
  EXPECT_TEXT(g.s, BoxCol(13), BoxRow(5), " 294 ");
  PressKey(g.s, "Alt-A");
  TypeText(g.s, "w1\r");
  EXPECT_TRUE(WaitFor(g.s, [&] { return ScreenText(g.s, BoxCol(7), BoxRow(5), 5) == " 294 "; }, 30000))
      << ScreenDump(g.s);
  // Stopped there, the lock done.
  EXPECT_TEXT(g.s, BoxCol(13), BoxRow(5), "xxxxx") << ScreenDump(g.s);
  EXPECT_TEXT(g.s, BoxCol(7), BoxRow(3), " stop") << ScreenDump(g.s);
  EXPECT_EQ(StopSimulator(&sim, kWaitMs), 0);
  // The first helm command the lock typed turned the ship to 180.
  std::string typed = FileRead(log);
  EXPECT_NE(typed.find(" imp 0 180\n"), std::string::npos) << typed;
}

// Where a command frame title stands: centred with 32 "═" after it.
int TitleAt(const std::string& title) { return (80 - static_cast<int>(CodePoints(title)) - 32) / 2 + 1; }

TEST(OlderSimulator, BoardedAtTheGalaxysEdge) {
  Simulator sim;
  ASSERT_TRUE(StartSimulator(&sim, kSimulator,
                             {"--fast", "--quick", "--release", "older", "--telnet", "0", "--scenario", "autopilot",
                              "--start", "100"},
                             kWaitMs));
  PlayerSession g{SessionStart(kVtrx2, {"1", "telnet://" + sim.where}, 80, 25, nullptr)};
  ASSERT_NE(g.s, nullptr);
  ASSERT_TRUE(WaitForCell(g.s, BoxCol(7), BoxRow(5), " 100 ")) << ScreenDump(g.s);
  // The first sector of a galaxy that does not wrap: its number blinks.
  ExpectColours(g.s, BoxCol(8), BoxRow(5), kLightCyan, kBlue, true);
  // The report taught the ship's letter; the next one teaches its name.
  const std::string unknown = "╛ Ship A:  unknown ╘";
  EXPECT_TEXT(g.s, TitleAt(unknown), 23, unknown);
  EXPECT_TEXT(g.s, 16, 25, "╡ Commander Nova ╞");  // centred over 48 columns, halves up
  PressKey(g.s, "Alt-R");
  PressKey(g.s, "n");
  const std::string named = "╛ Ship A:  The Dauntless ╘";
  EXPECT_TEXT(g.s, TitleAt(named), 23, named) << ScreenDump(g.s);
  EXPECT_EQ(StopSimulator(&sim, kWaitMs), 0);
}

}  // namespace
