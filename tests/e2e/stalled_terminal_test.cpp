// The user's terminal stops reading (a stalled pane, a suspended ssh): the
// program still ends at once on a quit signal, and the terminal is given
// back whole.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "harness.h"

namespace {

const int kStartMs = 10000;

struct SessionGuard {
  Session* s;
  ~SessionGuard() { SessionEnd(s); }
};

// Screenfuls of host text make the program write frames the terminal
// never takes, until its buffer is full.
void FillTerminal(Session* s) {
  std::string text;
  for (int i = 0; text.size() < 64 * 1024; i++) text += "line " + std::to_string(i) + " of text no one reads\r\n";
  for (int round = 0; round < 8; round++) {
    HostSend(s, text, 200);
    SessionResize(s, 80 + round % 2, 50);  // a full repaint each time
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

TEST(StalledTerminal, QuitSignalEndsTheProgramWithinASecond) {
  struct Case {
    const char* name;
    int signal;
    bool twice;  // the second one comes while the first is being handled
  } cases[] = {{"SIGTERM", SIGTERM, false}, {"SIGINT twice", SIGINT, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionGuard g{SessionStart(VTRX3_PATH, {"p1", "d{com}"}, 80, 50, nullptr)};
    ASSERT_NE(g.s, nullptr);
    ASSERT_TRUE(WaitForText(g.s, "Operating on Com port 1", kStartMs)) << ScreenDump(g.s);
    SessionPauseTerminal(g.s, true);
    FillTerminal(g.s);
    auto start = std::chrono::steady_clock::now();
    SessionSignal(g.s, c.signal);
    if (c.twice) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      SessionSignal(g.s, c.signal);
    }
    int code = -1;
    bool ended = SessionWaitExit(g.s, 1000, &code);
    long ms = (long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(ended) << "still running " << ms << " ms after the signal";
    if (ended) {
      EXPECT_EQ(SessionTermiosDiff(g.s), "") << "the terminal's settings are given back";
      // Once the terminal reads again it ends as it was found: the frames
      // it never took are gone, the give-back is not.
      SessionPauseTerminal(g.s, false);
      EXPECT_TRUE(WaitFor(g.s, [&] { return !ScreenAltActive(g.s) && ScreenCursorVisible(g.s); }, 2000))
          << "alternate screen " << ScreenAltActive(g.s) << ", cursor shown " << ScreenCursorVisible(g.s);
    }
  }
}

}  // namespace
