// A command as the COM line: real child processes on a pseudo-terminal.
#include "platform/exec_line.h"

#include <dirent.h>
#include <unistd.h>
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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
    ExecLineSetTerminfoSystemDirs(nullptr);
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
  for (int i = 1; i <= 5000; i++) want += std::to_string(i) + "\r\n";
  Run("printf 'Welcome\\n'; seq 1 5000");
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
  EXPECT_TRUE(seen == "Welcome\r\n" + want) << "every byte before the carrier dropped, NL as CR NL";
  ExpectGone(ExecLineChildPid());
}

// The terminal a terminal emulator gives its child: a program reading a
// line gets it when the program sends CR, sees it echoed, and its NL
// comes out as CR NL.
TEST_F(ExecLineTest, CommandHasACookedTerminalThatTakesCrAsEnter) {
  Run("stty -a; printf 'ready\\n'; read line; printf 'GOT:[%s]\\n' \"$line\"");
  ASSERT_TRUE(SinkWaitText("ready\r\n", kWaitMs)) << SinkSeen();
  std::string modes = " " + SinkSeen() + " ";
  for (char& c : modes)
    if (c == '\r' || c == '\n' || c == ';') c = ' ';
  for (const char* word : {"icrnl", "opost", "onlcr", "isig", "icanon", "iexten", "echo", "echoe", "echok",
                           "-inlcr", "-igncr", "-ocrnl", "-onlret", "-echonl", "-istrip", "-iutf8"})
    EXPECT_NE(modes.find(std::string(" ") + word + " "), std::string::npos) << word << " in\n" << modes;
  for (unsigned char c : std::string("bob\r")) ASSERT_EQ(UartWriteByte(c, 1000), UART_OK);
  EXPECT_TRUE(SinkWaitText("ready\r\nbob\r\nGOT:[bob]\r\n", kWaitMs)) << SinkSeen();
  EXPECT_TRUE(SinkWaitCarrier(false, kWaitMs));
}

TEST_F(ExecLineTest, CommandHasATerminalOfTheWindowsSize) {
  Run("[ -t 0 ] && [ -t 1 ] && printf 'tty '; stty size; read x; stty size");
  EXPECT_TRUE(SinkWaitText("tty 25 80\r\n", kWaitMs)) << SinkSeen();
  UartSetWindowSize(80, 18);
  UartWriteByte('\r', 1000);
  EXPECT_TRUE(SinkWaitText("tty 25 80\r\n\r\n18 80\r\n", kWaitMs)) << SinkSeen();
}

// A temporary directory holding copies of the system's ansi.sys
// description; removed at the end.
struct Terminfo {
  std::string root;
  Terminfo() {
    char dir[] = "/tmp/vtrx-terminfo-XXXXXX";
    root = mkdtemp(dir) ? dir : "";
  }
  ~Terminfo() { std::system(("rm -rf '" + root + "'").c_str()); }
  // root/place/sub/ansi.sys; returns root/place.
  std::string Put(const std::string& place, const std::string& sub) {
    std::string dir = root + "/" + place + "/" + sub;
    std::system(("mkdir -p '" + dir + "' && cp /usr/share/terminfo/a/ansi.sys '" + dir + "/'").c_str());
    return root + "/" + place;
  }
};

// Keeps the environment variables a test changes, and gives them back.
struct SavedVariables {
  std::vector<std::pair<std::string, std::string>> found;
  std::vector<std::string> missing;
  explicit SavedVariables(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      if (const char* v = getenv(n))
        found.emplace_back(n, v);
      else
        missing.push_back(n);
    }
  }
  ~SavedVariables() {
    for (auto& [n, v] : found) setenv(n.c_str(), v.c_str(), 1);
    for (std::string& n : missing) unsetenv(n.c_str());
  }
};

struct TermCase {
  const char* name;
  bool systemPlaces;     // the system's own terminfo places are searched
  const char* variable;  // names the case's copy, or nullptr
  const char* place;     // the copy's directory under the tree
  const char* sub;       // its subdirectory there
  const char* value;     // the variable's value; "%" stands for the directory
  const char* wantTerm;
};

// The child is told the description that matches the emulator wherever
// ncurses would find it, else the plain one: a name its terminfo knows.
TEST_F(ExecLineTest, CommandIsToldTheTerminalTypeItsTerminfoHas) {
  ASSERT_EQ(access("/usr/share/terminfo/a/ansi.sys", R_OK), 0) << "Debian package ncurses-term is needed";
  const TermCase cases[] = {
      {"the system's", true, nullptr, nullptr, nullptr, nullptr, "ansi.sys"},
      {"none anywhere", false, nullptr, nullptr, nullptr, nullptr, "ansi"},
      {"in $TERMINFO", false, "TERMINFO", "db", "a", "%", "ansi.sys"},
      // An empty entry stands for the system's places, none here.
      {"hex directory in $TERMINFO_DIRS", false, "TERMINFO_DIRS", "db", "61", ":%", "ansi.sys"},
      {"in ~/.terminfo", false, "HOME", ".terminfo", "a", "", "ansi.sys"},
  };
  SavedVariables saved({"TERMINFO", "TERMINFO_DIRS", "HOME"});
  const std::vector<std::string> none;
  for (const TermCase& c : cases) {
    Terminfo tree;
    unsetenv("TERMINFO");
    unsetenv("TERMINFO_DIRS");
    setenv("HOME", tree.root.c_str(), 1);  // no ~/.terminfo unless the case puts one
    if (c.variable) {
      std::string dir = tree.Put(c.place, c.sub);
      std::string value = c.value;
      size_t at = value.find('%');
      value = at == std::string::npos ? tree.root : value.replace(at, 1, dir);
      setenv(c.variable, value.c_str(), 1);
    }
    ExecLineSetTerminfoSystemDirs(c.systemPlaces ? nullptr : &none);
    ExecLineForget();
    SinkUse();
    Run("printf '%s ' \"$TERM\"; infocmp >/dev/null 2>&1 && echo known");
    EXPECT_TRUE(SinkWaitCarrier(false, kWaitMs)) << c.name;
    EXPECT_EQ(SinkSeen(), std::string(c.wantTerm) + " known\r\n") << c.name;
    UartClose();
  }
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
