// A command as the COM line: real child processes on a pseudo-terminal.
#include "platform/exec_line.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "platform/uart.h"
#include "support/line_peer.h"

namespace {

using namespace line_peer;

const int kWaitMs = 5000;

class ExecLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UartUseLoopback(false);
    ExecLineForget();
    UartSetWindowSize(80, 25);
    SinkUse();
  }
  void TearDown() override {
    UartClose();
    ExecLineForget();
  }
  void Run(const std::string& command) {
    int err = 0;
    ASSERT_EQ(UartOpen(kExecPrefix + command, &err), UART_OK) << command << ": " << err;
  }
};

// A process of the group that is not dead: neither a zombie (which the
// system's init collects in its own time) nor gone.
bool GroupAlive(pid_t pgid) {
  DIR* proc = opendir("/proc");
  bool alive = false;
  while (dirent* e = proc ? readdir(proc) : nullptr) {
    std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    size_t close = line.rfind(')');  // the name may hold blanks
    char state = 0;
    int ppid = 0, pgrp = 0;
    if (close == std::string::npos || sscanf(line.c_str() + close + 1, " %c %d %d", &state, &ppid, &pgrp) != 3) continue;
    if (pgrp == pgid && state != 'Z' && state != 'X') alive = true;
  }
  if (proc) closedir(proc);
  return alive;
}

// Reaped already, and nothing of its process group still running.
void ExpectGone(pid_t pid) {
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1) << "reaped already";
  Clock::time_point start = Clock::now();
  while (GroupAlive(pid) && MsSince(start) < 1000) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(GroupAlive(pid)) << "its process group is gone";
}

TEST_F(ExecLineTest, OutputArrivesWholeThenTheCarrierDrops) {
  SinkUse(61);
  std::string want;
  for (int i = 1; i <= 5000; i++) want += std::to_string(i) + "\n";
  Run("printf 'Welcome\\r\\n'; seq 1 5000");
  EXPECT_TRUE(UartCarrier()) << "up while it runs";
  Clock::time_point start = Clock::now();
  while (UartCarrier() && MsSince(start) < 20000) {
    SinkTakeAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(UartCarrier());
  EXPECT_FALSE(sink.overflow);
  std::string seen = SinkSeen();
  EXPECT_EQ(seen.size(), want.size() + 9);
  EXPECT_TRUE(seen == "Welcome\r\n" + want) << "every byte before the carrier dropped, unchanged";
  ExpectGone(ExecLineChildPid());
}

TEST_F(ExecLineTest, BytesReachTheCommandUnchanged) {
  Run("head -c 7 | od -An -tx1");
  for (unsigned char c : std::string("a\r\n\x11\x13\x03\xFF")) ASSERT_EQ(UartWriteByte(c, 1000), UART_OK);
  EXPECT_TRUE(SinkWaitText(" 61 0d 0a 11 13 03 ff\n", kWaitMs)) << SinkSeen();
  EXPECT_EQ(SinkSeen().find("a\r"), std::string::npos) << "no echo from the line";
  EXPECT_TRUE(SinkWaitCarrier(false, kWaitMs));
}

TEST_F(ExecLineTest, CommandHasATerminalOfTheWindowsSizeAndTermAnsi) {
  Run("[ -t 0 ] && [ -t 1 ] && printf 'tty '; printf '%s ' \"$TERM\"; stty size; read x; stty size");
  EXPECT_TRUE(SinkWaitText("tty ansi 25 80\n", kWaitMs)) << SinkSeen();
  UartSetWindowSize(80, 18);
  UartWriteByte('\n', 1000);
  EXPECT_TRUE(SinkWaitText("tty ansi 25 80\n18 80\n", kWaitMs)) << SinkSeen();
}

struct KillCase {
  const char* name;
  const char* command;
  long atLeastMs;  // how long the close must have waited
};

TEST_F(ExecLineTest, CloseHangsUpTheCommandAndReapsIt) {
  const KillCase cases[] = {
      {"ends on hangup", "sleep 1000", 0},
      {"with a child of its own", "sleep 1000 & sleep 1000", 0},
      {"ignores hangups", "trap '' HUP TERM; sleep 1000 & sleep 1000", kExecGraceMs},
  };
  for (const KillCase& c : cases) {
    ExecLineForget();
    SinkUse();
    Run(c.command);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(UartCarrier()) << c.name;
    pid_t pid = ExecLineChildPid();
    ASSERT_TRUE(GroupAlive(pid)) << c.name;
    Clock::time_point start = Clock::now();
    UartClose();
    long took = MsSince(start);
    EXPECT_GE(took, c.atLeastMs) << c.name;
    EXPECT_LT(took, kExecGraceMs + 1000) << c.name;
    EXPECT_FALSE(UartCarrier()) << c.name;
    ExpectGone(pid);
  }
}

TEST_F(ExecLineTest, EndedCommandIsReapedAtOnceAndNotRunAgainOnReopen) {
  Run("echo ran");
  EXPECT_TRUE(SinkWaitCarrier(false, kWaitMs));
  pid_t pid = ExecLineChildPid();
  ExpectGone(pid);
  UartClose();
  SinkUse();
  Run("echo ran");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ExecLineChildPid(), pid) << "the carrier watch's reopen starts nothing";
  EXPECT_FALSE(UartCarrier());
  EXPECT_EQ(SinkSeen(), "");
  EXPECT_EQ(UartWriteByte('x', 100), UART_ERR_WRITE);
}

TEST_F(ExecLineTest, CommandThatCannotRunSaysSoOnTheLine) {
  Run("no-such-command-for-vtrx");
  EXPECT_TRUE(SinkWaitCarrier(false, kWaitMs));
  EXPECT_NE(SinkSeen().find("not found"), std::string::npos) << SinkSeen();
  int err = 0;
  EXPECT_EQ(UartOpen(kExecPrefix, &err), UART_ERR_OPEN);
  EXPECT_EQ(err, EINVAL);
}

}  // namespace
