// The sample host: plays its session onto a pseudo-terminal, echoes what
// the client types, and runs the client when asked.
#include "harness.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const char* const kSampleHost = SAMPLE_HOST_PATH;
const char* const kSessionFile = SAMPLE_SESSION_PATH;

// Ends the session however the test leaves, including the early return a failed ASSERT makes; a
// test that ends it by hand clears s, so the guard does not end it twice.
struct SessionGuard {
  Session* s;
  ~SessionGuard() { SessionEnd(s); }
};

// Reads n bytes from fd, waiting at most timeoutMs in all.
std::string ReadBytes(int fd, size_t n, int timeoutMs) {
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The deadline is fixed once, so a slow trickle cannot stretch the wait. A timeout, hang-up or
  // read error returns what has come so far, which the caller must compare.
  while (got.size() < n) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p = {fd, POLLIN, 0};
    // The time left is tested before poll sees it, because a negative timeout would make poll wait
    // for ever.
    if (left.count() <= 0 || poll(&p, 1, (int)left.count()) <= 0) break;
    char buf[4096];
    // Capped at what is still wanted, so bytes past n stay unread on fd.
    ssize_t r = read(fd, buf, std::min(sizeof buf, n - got.size()));
    if (r <= 0) break;
    got.append(buf, (size_t)r);
  }
  return got;
}

TEST(SampleHost, PlaysItsSessionAndEchoesTheClient) {
  const std::string session = FileRead(kSessionFile);
  // Without this an empty session would match an empty capture, and the comparison below would
  // prove nothing.
  ASSERT_GT(session.size(), 1000u);
  EXPECT_NE(session.find("\r\n   +------------------------------+\r\n   |"), std::string::npos);
  // The client: takes the whole session, types a line, keeps the echo.
  SessionGuard g{SessionStart(
      kSampleHost,
      {"--fast", "--run", "/bin/sh", "-c",
       "exec 3<>{pty}; head -c " + std::to_string(session.size()) +
           " <&3 > got.ans; printf 'hi there\\r' >&3; head -c 10 <&3 > echo.txt; exit 5"},
      80, 25, nullptr)};
  ASSERT_NE(g.s, nullptr);
  int code = -1;
  ASSERT_TRUE(SessionWaitExit(g.s, 20000, &code)) << ScreenDump(g.s);
  EXPECT_EQ(code, 5) << "the client's exit code is the host's";
  EXPECT_TRUE(FileRead(SessionWorkdir(g.s) + "/got.ans") == session);
  // Nine bytes typed come back as ten, because the carriage return is echoed as CR LF; hence the
  // client's head -c 10.
  EXPECT_EQ(FileRead(SessionWorkdir(g.s) + "/echo.txt"), "hi there\r\n");
}

TEST(SampleHost, KeepsAModemsPace) {
  std::string dir = TempDirMake();
  ASSERT_TRUE(FileWrite(dir + "/short.ans", std::string(240, 'x')));
  // Taken before the host starts, so a slow start only adds to the time and cannot fail the lower
  // bound.
  auto start = std::chrono::steady_clock::now();
  SessionGuard g{SessionStart(
      kSampleHost,
      {"--baud", "2400", "--session", "short.ans", "--run", "/bin/sh", "-c",
       "exec 3<>{pty}; head -c 240 <&3 > got.txt"},
      80, 25, dir.c_str())};
  ASSERT_NE(g.s, nullptr);
  int code = -1;
  ASSERT_TRUE(SessionWaitExit(g.s, 20000, &code));
  // 240 bytes at 240 bytes a second take a second at least.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(FileRead(dir + "/got.txt"), std::string(240, 'x'));
  // Ended before its working directory is removed, rather than by the guard afterwards.
  SessionEnd(g.s);
  g.s = nullptr;
  TempDirRemove(dir);
}

TEST(SampleHost, WaitsForAClientAndReplaysForTheNext) {
  SessionGuard g{SessionStart(kSampleHost, {"--fast"}, 80, 25, nullptr)};
  ASSERT_NE(g.s, nullptr);
  ASSERT_TRUE(WaitForText(g.s, "COM line: /dev/", 5000, 1)) << ScreenDump(g.s);
  // The label "COM line: " is ten characters, so the device path starts at offset 10.
  std::string device = ScreenRow(g.s, 1).substr(10);
  const std::string session = FileRead(kSessionFile);
  ASSERT_GT(session.size(), 1000u);
  for (int visit = 1; visit <= 2; visit++) {
    SCOPED_TRACE("visit " + std::to_string(visit));
    // O_NOCTTY keeps the line from becoming the test's own controlling terminal.
    int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0) << device;
    // The second visit must also get the session from its first byte.
    EXPECT_TRUE(ReadBytes(fd, session.size(), 10000) == session);
    close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // lets it see the hang-up
  }
  SessionSignal(g.s, SIGTERM);
  int code = -1;
  ASSERT_TRUE(SessionWaitExit(g.s, 5000, &code));
  EXPECT_EQ(code, 0);
}

TEST(SampleHost, RunsTheClientOnItsLine) {
  SessionGuard g{SessionStart(kSampleHost, {"--fast", "--run", VTRX3_PATH}, 80, 50, nullptr)};
  ASSERT_NE(g.s, nullptr);
  // Typing waits for the session's last line, so the echo comes after all of the played text.
  ASSERT_TRUE(WaitForText(g.s, "-- end of the sample session", 20000)) << ScreenDump(g.s);
  // The typed line goes to the host, whose echo shows in the terminal window.
  TypeText(g.s, "hello there");
  PressKey(g.s, "Enter");
  auto echoed = [&] {
    // The whole row must equal the text, so a row that merely contains it does not count as the
    // echo.
    for (int r = 23; r <= 47; r++)
      if (ScreenRow(g.s, r) == "hello there") return true;
    return false;
  };
  EXPECT_TRUE(WaitFor(g.s, echoed, 5000)) << ScreenDump(g.s);
  PressKey(g.s, "Alt-X");
  PressKey(g.s, "Y");
  int code = -1;
  ASSERT_TRUE(SessionWaitExit(g.s, 10000, &code)) << ScreenDump(g.s);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(SessionTermiosDiff(g.s), "");
}

}  // namespace
