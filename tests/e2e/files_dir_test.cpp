// Where the game's files live (--dir, VTRX_DIR) and the line held by one
// program at a time, as a player meets them.
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "player.h"

namespace {

const char* const kVtrx2 = VTRX2_PATH;

struct Started {
  Session* s;
  ~Started() { SessionEnd(s); }
};

bool WaitForStart(Session* s, const char* text) { return s && WaitForText(s, text, kWaitMs); }

// Each edition makes its settings in a directory it had to create, none
// in the working directory.
TEST(FilesDirectory, MadeWhenMissingAndHoldsTheSettings) {
  struct Case {
    const char* binary;
    std::vector<std::string> place;
    const char* shown;  // a start screen line, once the files are read
    const char* settings;
  } cases[] = {
      {kVtrx3, {"p1", "d{com}"}, "Missile flux loading is", "vtrx3.cfg"},
      {kVtrx2, {"1", "{com}"}, "Lowest Sector:", "vtrx2.cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    PlayerDir work;
    std::vector<std::string> args = {"--dir", "games/bbs one"};
    args.insert(args.end(), c.place.begin(), c.place.end());
    Started g{SessionStart(c.binary, args, 80, 50, work.path.c_str())};
    ASSERT_TRUE(WaitForStart(g.s, c.shown)) << (g.s ? ScreenDump(g.s) : "");
    EXPECT_TRUE(FileExists(work.path + "/games/bbs one/" + c.settings));
    EXPECT_FALSE(FileExists(work.path + "/" + c.settings));
  }
}

// VTRX_DIR names the directory when --dir does not: the macros are read
// from there and the log is written there.
TEST(FilesDirectory, MacrosReadAndLogWrittenThere) {
  PlayerDir work, files;
  std::string macros = "sca ra 7^M\r\n";
  ASSERT_TRUE(FileWrite(files.path + "/vtrx3.key", macros));
  ASSERT_TRUE(FileWrite(work.path + "/vtrx3.key", "wrong^M\r\n"));
  Started g{SessionStart(kVtrx3, {"p1", "d{com}"}, 80, 50, work.path.c_str(), {"VTRX_DIR=" + files.path})};
  ASSERT_TRUE(WaitForStart(g.s, "Missile flux loading is")) << (g.s ? ScreenDump(g.s) : "");
  HostTake(g.s);
  PressKey(g.s, "F1");
  EXPECT_TRUE(HostExpect(g.s, "sca ra 7\r", kWaitMs)) << HostReceived(g.s);

  PressKey(g.s, "Alt-K");
  PressKey(g.s, "L");
  std::string log = files.path + "/VTRX3.LOG";
  ASSERT_TRUE(WaitFor(g.s, [&] { return FileExists(log); }, kWaitMs));
  ASSERT_TRUE(HostSend(g.s, "logged here\r\n"));
  EXPECT_TRUE(WaitFor(g.s, [&] { return FileRead(log).find("logged here") != std::string::npos; }, kWaitMs));
  EXPECT_TRUE(FileExists(files.path + "/vtrx3.cfg"));
  EXPECT_FALSE(FileExists(work.path + "/vtrx3.cfg"));
  EXPECT_FALSE(FileExists(work.path + "/VTRX3.LOG"));
}

// A second program on a line already held gets one line and status 1;
// the first plays on.
TEST(LineLock, SecondProgramOnTheSameLineIsRefused) {
  Started first{StartPlayer()};
  ASSERT_NE(first.s, nullptr);
  const std::string line = SessionComPath(first.s);
  struct Case {
    const char* binary;
    std::vector<std::string> args;
  } cases[] = {
      {kVtrx3, {"p1", "d" + line}},
      {kVtrx2, {"2", line}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.binary);
    Started second{SessionStart(c.binary, c.args, 80, 50, nullptr)};
    ASSERT_NE(second.s, nullptr);
    int code = -1;
    ASSERT_TRUE(SessionWaitExit(second.s, kWaitMs, &code));
    EXPECT_EQ(code, 1);
    std::string port = c.binary == kVtrx3 ? "1" : "2";
    EXPECT_EQ(StripCr(SessionOutput(second.s)),
              "Cannot open Com port " + port + " (" + line +
                  "): the line is in use: another program holds it locked\n");
  }
  HostTake(first.s);
  PressKey(first.s, "Alt-S");
  EXPECT_TRUE(HostExpect(first.s, "shi up\r", kWaitMs));
}

// --speed and --frame set a real serial port only: a pseudo-terminal
// keeps the speed and framing it was found with (38400, 8N1).
TEST(SerialLine, PseudoTerminalLeftAsFound) {
  Started g{StartPlayer(nullptr, {"--speed", "1200", "--frame", "7E2", "p1", "d{com}"})};
  ASSERT_NE(g.s, nullptr);
  int fd = open(SessionComPath(g.s).c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios t;
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  close(fd);
  EXPECT_EQ(cfgetospeed(&t), B38400);
  EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
}

}  // namespace
