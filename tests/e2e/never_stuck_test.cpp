// Nothing runs on without end and nothing stands still: answers to a host
// that keeps refusing stop, the edge of a galaxy ends warp, and a line
// that takes no more leaves the keys, the clock and the screen alive.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "player.h"
#include "simulator_process.h"
#include "testfiles.h"

namespace {

const char* const kVtrx2 = VTRX2_PATH;
const char* const kSimulator = VANTARION_HOST_PATH;

struct Edition {
  const char* name;
  const char* program;
  std::vector<std::string> release;  // the simulator's release options
  int rows;
  int clockCol, clockRow;            // the panel's clock on the screen
  int lineCol, lineRow;              // the panel's line state
  std::vector<std::string> Port(const std::string& place) const {
    return program == kVtrx2 ? std::vector<std::string>{"1", place} : std::vector<std::string>{"p1", "d" + place};
  }
};

const Edition kEditions[] = {
    {"vtrx3", kVtrx3, {}, 50, 60, PanelRow(4), 61, PanelRow(5)},
    {"vtrx2", kVtrx2, {"--release", "older"}, 25, 48 + 19, 16 + 5, 48 + 20, 16 + 6},
};

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool ClockShown(Session* s, const Edition& e) {
  std::string t = ScreenText(s, e.clockCol, e.clockRow, 8);
  return t.size() == 8 && t[2] == ':' && t[5] == ':';
}

// Shields and cloak on a ship whose flux is nearly spent and whose three
// pods soon are: every order is refused for power, pod or no pod. The
// exchange must die out once the pods are gone, in both editions.
TEST(NeverStuck, PowerRefusalsWithoutPodsEndTheAnswers) {
  for (const Edition& e : kEditions) {
    SCOPED_TRACE(e.name);
    PlayerDir dir;
    const std::string log = dir.path + "/typed.log";
    std::vector<std::string> args = {"--fast", "--quick", "--telnet", "0", "--scenario", "lowflux",
                                     "--tick", "5", "--hail", "0", "--seed", "12", "--log", log};
    args.insert(args.end(), e.release.begin(), e.release.end());
    Simulator sim;
    ASSERT_TRUE(StartSimulator(&sim, kSimulator, args, kWaitMs));
    PlayerSession g{SessionStart(e.program, e.Port("telnet://" + sim.where), 80, e.rows, nullptr)};
    ASSERT_NE(g.s, nullptr);
    ASSERT_TRUE(WaitForText(g.s, "ONLINE", kWaitMs)) << ScreenDump(g.s);
    Sleep(1000);  // aboard
    PressKey(g.s, "Alt-S");
    PressKey(g.s, "Alt-C");
    // Some 3,000 ticks: the pods are long gone.
    Sleep(15000);
    int typed = Lines(FileRead(log));
    Sleep(3000);
    int later = Lines(FileRead(log));
    EXPECT_EQ(StopSimulator(&sim, kWaitMs), 0);
    EXPECT_LT(typed, 40) << FileRead(log).substr(0, 2000);
    EXPECT_EQ(later, typed) << "still answering the host:\n" << FileRead(log);
    EXPECT_TRUE(SessionRunning(g.s));
  }
}

// Thrown out of hyperspace at the edge of a galaxy that does not wrap,
// with the course pointing out: warp is not engaged again.
TEST(NeverStuck, WarpIntoTheGalaxysEdgeStops) {
  struct Case {
    const Edition& e;
    std::string start;  // on the edge, heading out
    std::string warp;   // the helm command that engages warp
  } cases[] = {{kEditions[0], "32000,0,90", " war 9 0\n"},
               // Sector 110 is on the galaxy's first column.
               {kEditions[1], "110,270", " war 9 0\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.e.name);
    PlayerDir dir;
    const std::string log = dir.path + "/typed.log";
    std::vector<std::string> args = {"--fast", "--quick", "--telnet", "0",  "--scenario", "autopilot",
                                     "--start", c.start, "--tick", "100", "--log",    log};
    args.insert(args.end(), c.e.release.begin(), c.e.release.end());
    Simulator sim;
    ASSERT_TRUE(StartSimulator(&sim, kSimulator, args, kWaitMs));
    PlayerSession g{SessionStart(c.e.program, c.e.Port("telnet://" + sim.where), 80, c.e.rows, nullptr)};
    ASSERT_NE(g.s, nullptr);
    ASSERT_TRUE(WaitForText(g.s, "ONLINE", kWaitMs)) << ScreenDump(g.s);
    Sleep(1000);  // aboard
    PressKey(g.s, "Alt-R");
    PressKey(g.s, "n");  // where the ship is and where it heads
    Sleep(1000);
    PressKey(g.s, "Alt-A");
    TypeText(g.s, "w9\r");
    ASSERT_TRUE(WaitFor(g.s, [&] { return Occurrences(FileRead(log), c.warp) >= 1; }, kWaitMs)) << FileRead(log);
    Sleep(3000);  // 30 ticks
    std::string typed = FileRead(log);
    EXPECT_EQ(StopSimulator(&sim, kWaitMs), 0);
    EXPECT_EQ(Occurrences(typed, c.warp), 1) << typed;
  }
}

// A macro line of 127 characters sent at once: enough presses fill the
// pseudo-terminal's buffer of a host that reads nothing.
void WriteLongMacro(const std::string& dir, const char* name) {
  FileWrite(dir + "/" + name, std::string(124, 'x') + "^M\r\n");
}

// The host stops reading the line. Each text the program sends then waits
// for it, but never the program: keys, the clock and the screen go on, the
// lost texts show on the panel, and the exit is at once.
TEST(NeverStuck, KeysAndClockLiveWhileTheLineTakesNothing) {
  for (const Edition& e : kEditions) {
    SCOPED_TRACE(e.name);
    PlayerDir dir;
    WriteLongMacro(dir.path, e.program == kVtrx2 ? "vtrx2.key" : "vtrx3.key");
    PlayerSession g{SessionStart(e.program, e.Port("{com}"), 80, e.rows, dir.path.c_str())};
    ASSERT_NE(g.s, nullptr);
    ASSERT_TRUE(WaitForCell(g.s, e.lineCol, e.lineRow, "ONLINE ")) << ScreenDump(g.s);
    SessionPauseCom(g.s, true);
    for (int i = 0; i < 400; i++) PressKey(g.s, "F1");
    EXPECT_TRUE(WaitForCell(g.s, e.lineCol, e.lineRow, "DROPPED")) << ScreenDump(g.s);

    // A key shows at once, and the clock moves on.
    auto start = std::chrono::steady_clock::now();
    TypeText(g.s, "abc");
    EXPECT_TRUE(WaitForText(g.s, "abc", 1500)) << ScreenDump(g.s);
    ASSERT_TRUE(ClockShown(g.s, e)) << ScreenDump(g.s);
    std::string clock = ScreenText(g.s, e.clockCol, e.clockRow, 8);
    EXPECT_TRUE(WaitFor(g.s, [&] { return ScreenText(g.s, e.clockCol, e.clockRow, 8) != clock; }, 2500))
        << "the clock stands still at " << clock;
    long ms = (long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                  .count();
    EXPECT_LT(ms, 3000);

    // The host reads again: the queue goes out, and later texts afresh.
    SessionPauseCom(g.s, false);
    EXPECT_TRUE(WaitForCell(g.s, e.lineCol, e.lineRow, "ONLINE ")) << ScreenDump(g.s);
    PressKey(g.s, "Enter");  // "abc" typed above
    EXPECT_TRUE(HostExpect(g.s, "abc\r", kWaitMs)) << HostReceived(g.s).size();

    // The exit with the line stalled again.
    SessionPauseCom(g.s, true);
    for (int i = 0; i < 400; i++) PressKey(g.s, "F1");
    start = std::chrono::steady_clock::now();
    PressKey(g.s, "Alt-X");
    TypeText(g.s, "y");
    int code = -1;
    EXPECT_TRUE(SessionWaitExit(g.s, 3000, &code)) << ScreenDump(g.s);
    EXPECT_EQ(code, 0);
    ms = (long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
             .count();
    EXPECT_LT(ms, 3000);
  }
}

// A quit signal while a dialog holds the loop ends the program at once,
// even with the line's threads waiting: one for the line to take the
// queued commands, the other for room in a ring the host has filled.
TEST(NeverStuck, QuitSignalInADialogWhileTheLineWaits) {
  for (const Edition& e : kEditions) {
    SCOPED_TRACE(e.name);
    PlayerDir dir;
    WriteLongMacro(dir.path, e.program == kVtrx2 ? "vtrx2.key" : "vtrx3.key");
    PlayerSession g{SessionStart(e.program, e.Port("{com}"), 80, e.rows, dir.path.c_str())};
    ASSERT_NE(g.s, nullptr);
    ASSERT_TRUE(WaitForCell(g.s, e.lineCol, e.lineRow, "ONLINE ")) << ScreenDump(g.s);
    SessionPauseCom(g.s, true);
    for (int i = 0; i < 400; i++) PressKey(g.s, "F1");
    ASSERT_TRUE(WaitForCell(g.s, e.lineCol, e.lineRow, "DROPPED")) << ScreenDump(g.s);
    PressKey(g.s, "Ctrl-2");
    ASSERT_TRUE(WaitForText(g.s, "Configuration", kWaitMs)) << ScreenDump(g.s);
    HostSend(g.s, std::string(20000, 'z'), 2000);
    Sleep(200);
    auto start = std::chrono::steady_clock::now();
    SessionSignal(g.s, SIGTERM);
    int code = -1;
    EXPECT_TRUE(SessionWaitExit(g.s, 3000, &code));
    long ms = (long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                  .count();
    EXPECT_LT(ms, 2000);
    EXPECT_EQ(code, 128 + SIGTERM);
  }
}

// A quit signal while a dialog holds the loop ends the run as leaving
// does: the line goes back to the settings it was found in. The line is a
// pseudo-terminal of the test's own, left in its cooked start mode, which
// the program makes raw while it holds it.
TEST(NeverStuck, QuitSignalInADialogGivesTheLineBack) {
  for (const Edition& e : kEditions) {
    SCOPED_TRACE(e.name);
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string line = ptsname(master);
    termios found;
    ASSERT_EQ(tcgetattr(master, &found), 0);
    ASSERT_NE(found.c_lflag & ICANON, 0u);
    PlayerDir dir;
    PlayerSession g{SessionStart(e.program, e.Port(line), 80, e.rows, dir.path.c_str())};
    ASSERT_NE(g.s, nullptr);
    ASSERT_TRUE(WaitForCell(g.s, e.lineCol, e.lineRow, "ONLINE ")) << ScreenDump(g.s);
    termios held;
    ASSERT_EQ(tcgetattr(master, &held), 0);
    EXPECT_EQ(held.c_lflag & ICANON, 0u) << "the program holds the line raw";
    PressKey(g.s, "Ctrl-2");
    ASSERT_TRUE(WaitForText(g.s, "Configuration", kWaitMs)) << ScreenDump(g.s);
    SessionSignal(g.s, SIGTERM);
    int code = -1;
    EXPECT_TRUE(SessionWaitExit(g.s, 3000, &code));
    EXPECT_EQ(code, 128 + SIGTERM);
    termios after;
    ASSERT_EQ(tcgetattr(master, &after), 0);
    EXPECT_EQ(after.c_lflag, found.c_lflag);
    EXPECT_EQ(after.c_iflag, found.c_iflag);
    EXPECT_EQ(after.c_oflag, found.c_oflag);
    close(master);
  }
}

// The carrier drops: the panel, redrawn for "offline", keeps its clock on
// every frame.
TEST(NeverStuck, ClockShownThroughTheCarriersLoss) {
  for (const Edition& e : kEditions) {
    SCOPED_TRACE(e.name);
    PlayerSession g{SessionStart(e.program, e.Port("{com}"), 80, e.rows, nullptr)};
    ASSERT_NE(g.s, nullptr);
    ASSERT_TRUE(WaitForCell(g.s, e.lineCol, e.lineRow, "ONLINE ")) << ScreenDump(g.s);
    ASSERT_TRUE(WaitFor(g.s, [&] { return ClockShown(g.s, e); }, kWaitMs)) << ScreenDump(g.s);
    bool blank = false;
    HostClose(g.s);
    WaitFor(g.s, [&] {
      blank = blank || !ClockShown(g.s, e);
      return false;
    }, 1000);
    EXPECT_TRUE(WaitForCell(g.s, e.lineCol, e.lineRow, "offline")) << ScreenDump(g.s);
    EXPECT_FALSE(blank) << "the clock was blank after the carrier's loss";
  }
}

}  // namespace
