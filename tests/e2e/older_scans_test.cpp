// vtrx2 reading the simulator's older release end to end: its scans in
// their pages of the sensor display, and the terminal window back after.
#include <gtest/gtest.h>

#include "harness.h"
#include "player.h"
#include "simulator_process.h"

namespace {

const char* const kVtrx2 = VTRX2_PATH;

struct SessionGuard {
  Session* s;
  ~SessionGuard() { SessionEnd(s); }
};

// The sensor display's title edge and its interior rows.
std::string SensorTitle(Session* s) { return ScreenText(s, 49, 1, 32); }
bool InSensor(Session* s, const std::string& text) {
  for (int row = 2; row <= 16; row++)
    if (ScreenText(s, 50, row, 30).find(text) != std::string::npos) return true;
  return false;
}

TEST(OlderScans, EachFillsItsPageAndTheTerminalComesBack) {
  Simulator sim;
  ASSERT_TRUE(StartSimulator(&sim, VANTARION_HOST_PATH,
                             {"--fast", "--quick", "--hail", "0", "--release", "older", "--telnet", "0", "--start",
                              "370"},
                             kWaitMs));
  SessionGuard g{SessionStart(kVtrx2, {"1", "telnet://" + sim.where}, 80, 25, nullptr)};
  ASSERT_TRUE(g.s && WaitForText(g.s, "the con is yours", kWaitMs)) << (g.s ? ScreenDump(g.s) : "");

  struct Case {
    const char* command;
    const char* title;
  };
  const Case cases[] = {
      {"sca lo", "Long Range Scan  (s: 370)"},
      {"sca ra 1", "Range Scan mag:1x (s: 370)"},
      {"sca se", "Sector Scan mag:1x (s: 370)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TypeText(g.s, c.command);
    PressKey(g.s, "Enter");
    EXPECT_TRUE(WaitFor(g.s, [&] { return SensorTitle(g.s).find(c.title) != std::string::npos; }, kWaitMs))
        << ScreenDump(g.s);
    // The scan's end gives the terminal window back: the host's echo of
    // the next line shows there, and not in the sensor display.
    std::string token = std::string("zz") + c.command[4] + c.command[5];
    TypeText(g.s, token);
    PressKey(g.s, "Enter");
    EXPECT_TRUE(WaitFor(g.s, [&] {
      for (int row = 1; row <= 22; row++)
        if (ScreenText(g.s, 1, row, 48).find(token) != std::string::npos) return true;
      return false;
    }, kWaitMs)) << ScreenDump(g.s);
    EXPECT_FALSE(InSensor(g.s, token)) << ScreenDump(g.s);
  }
  StopSimulator(&sim, kWaitMs);
}

}  // namespace
