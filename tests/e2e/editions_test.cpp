// vtrx2 does nothing of vtrx3's: the configuration key opens its own
// dialog, the version query is not answered as vtrx3, the shields key
// sends the older game's command.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

const int kStartMs = 10000;

struct SessionGuard {
  Session* s;
  ~SessionGuard() { SessionEnd(s); }
};

Session* StartVtrx2() {
  Session* s = SessionStart(VTRX2_PATH, {"1", "{com}"}, 80, 25, nullptr);
  if (s && !WaitForText(s, "Operating on Com Port 1", kStartMs)) {
    ADD_FAILURE() << "vtrx2 did not show its start screen\n" << ScreenDump(s);
  }
  return s;
}

// Alt-0 sends "sca se" in both editions: once it has arrived, every key
// and host byte before it has been dealt with.
void ExpectOnlyTheSectorScanSent(Session* s) {
  PressKey(s, "Alt-0");
  ASSERT_TRUE(HostExpect(s, "sca se\r", kStartMs)) << HostReceived(s);
  EXPECT_EQ(HostTake(s), "sca se\r");
}

TEST(Vtrx2Absent, NoNewerEditionBehaviour) {
  SessionGuard g{StartVtrx2()};
  ASSERT_NE(g.s, nullptr);

  PressKey(g.s, "Ctrl-2");  // the galaxy dialog, not the newer edition's
  ASSERT_TRUE(WaitForText(g.s, "Change galaxy? (y/N)", kStartMs)) << ScreenDump(g.s);
  TypeText(g.s, "\r\r\r");  // galaxy, last ship and sound as they are
  ExpectOnlyTheSectorScanSent(g.s);
  EXPECT_FALSE(FileExists(SessionWorkdir(g.s) + "/vtrx3.cfg"));

  ASSERT_TRUE(HostSend(g.s, "\n< {*}k3Vq9XwTz1Lr8NpA5e >\r"));  // other players' version query
  ExpectOnlyTheSectorScanSent(g.s);

  PressKey(g.s, "Alt-S");  // "shi up" in the newer edition
  PressKey(g.s, "Alt-0");
  ASSERT_TRUE(HostExpect(g.s, "sca se\r", kStartMs)) << HostReceived(g.s);
  EXPECT_EQ(HostTake(g.s), "shi\rsca se\r");
  EXPECT_TRUE(SessionRunning(g.s));
}

}  // namespace
