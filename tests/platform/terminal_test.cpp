/*
 * Runs the terminal layer in forked children on pseudo-terminals and checks, from the master side,
 * the bytes it writes, the keys it reads and the line settings it leaves behind. Start forks a
 * child that opens the terminal and runs the test's body; WaitReady holds the test until that is
 * done, and Finish drains the master while it reaps the child. The child works on its own copy of
 * memory, so what it finds comes back through a pipe or its exit status. The PlatformWait test
 * runs in the test process itself, and the last test forks with a plain pipe as stdin.
 */
#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/video.h"

namespace {

// Each case runs the program side in a child whose stdin and stdout are
// the slave of a pseudo-terminal; the test holds the master, as the
// user's terminal would.
struct Pty {
  int master = -1;
  int slave = -1;
};

Pty OpenPty(int cols = 80, int rows = 25) {
  Pty p;
  // O_NOCTTY keeps the pty from becoming the controlling terminal, so the kernel sends no SIGWINCH
  // or SIGHUP for it.
  p.master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(p.master, 0);
  // The slave stays locked until unlockpt, so both calls must come before it is opened.
  grantpt(p.master);
  unlockpt(p.master);
  // The test keeps this descriptor open while the child runs: the settings can still be read after
  // the child has gone, and the master does not report a hangup when it ends.
  p.slave = open(ptsname(p.master), O_RDWR | O_NOCTTY);
  EXPECT_GE(p.slave, 0);
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  ioctl(p.master, TIOCSWINSZ, &ws);
  // Settings a user might have: they must come back exactly.
  termios t;
  tcgetattr(p.slave, &t);
  // Unusual values on purpose: a close that put back common defaults instead of what it found
  // would fail the comparison. VMIN 3 also differs from the 0 expected while the terminal is open.
  t.c_iflag |= IXANY;
  t.c_cc[VERASE] = 0x08;
  t.c_cc[VMIN] = 3;
  tcsetattr(p.slave, TCSANOW, &t);
  return p;
}

// The descriptors are not reset to -1, so this is called once for a Pty.
void ClosePty(Pty* p) {
  if (p->master >= 0) close(p->master);
  if (p->slave >= 0) close(p->slave);
}

termios Settings(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  return t;
}

// What stty -g shows.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         a.c_line == b.c_line && std::memcmp(a.c_cc, b.c_cc, NCCS) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

// Both descriptors are read ends held by the test; Finish closes them once the child has ended in
// time.
struct Child {
  pid_t pid;
  int ready;    // the child writes one byte here when the terminal is open
  int results;  // and what it has to report here
};

// The body is a plain function pointer, so the lambdas passed here cannot capture. What a body
// needs goes through a static set before the fork, and what it finds goes out through results.
Child Start(const Pty& p, void (*body)(int results)) {
  int ready[2], results[2];
  EXPECT_EQ(pipe(ready), 0);
  EXPECT_EQ(pipe(results), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // Only stdin and stdout move to the pty; stderr stays the test's, so messages do not mix with
    // the output under examination.
    dup2(p.slave, STDIN_FILENO);
    dup2(p.slave, STDOUT_FILENO);
    // With a copy of the master left open here, closing the test's copy would not hang up the
    // terminal.
    close(p.master);
    close(ready[0]);
    close(results[0]);
    if (TerminalOpen() != TERM_OK) _exit(90);
    char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(91);
    body(results[1]);
    // _exit skips the exit handlers, so a body that returns without closing the terminal does not
    // test the give-back at exit.
    _exit(0);
  }
  // Without the write ends closed here, a child that died early would leave the test waiting for
  // the full timeout instead of reading end of file.
  close(ready[1]);
  close(results[1]);
  return Child{pid, ready[0], results[0]};
}

// A hangup also counts as readable, so true does not promise a byte; callers check what read
// returns.
bool WaitReadable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) > 0;
}

// ms is the longest silence allowed before a read, not a limit on the whole call: output that
// keeps coming keeps the loop going.
void ReadAvailable(int fd, std::string* out, int ms) {
  while (WaitReadable(fd, ms)) {
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return;
    out->append(buf, static_cast<size_t>(n));
  }
}

bool WaitReady(const Child& c) {
  char byte;
  return WaitReadable(c.ready, 5000) && read(c.ready, &byte, 1) == 1;
}

// Waits for the child to end, collecting the terminal's output meanwhile;
// returns the wait status, or -1 when it did not end in time.
int Finish(const Child& c, const Pty& p, std::string* output, int ms = 5000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  int status = 0;
  // Draining must go on while waiting: a child blocked on a full pty would never get to its exit.
  while (waitpid(c.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(c.pid, SIGKILL);
      waitpid(c.pid, &status, 0);
      return -1;
    }
    ReadAvailable(p.master, output, 20);
  }
  // Takes what the child wrote between the last drain and its end.
  ReadAvailable(p.master, output, 20);
  close(c.ready);
  close(c.results);
  return status;
}

// Matched as one string, so the order counts too: mode 1007 is saved before it is switched off.
const char kTake[] = "\x1b[?1049h\x1b[?1036h\x1b[>4;1m\x1b[?1007s\x1b[?1000h\x1b[?1006h\x1b[?1007l";
// The form used when the terminal reported no state for mode 1007. A reported state puts one more
// sequence before 1007r, and this string then no longer matches.
const char kGiveBack[] = "\x1b[?1006l\x1b[?1000l\x1b[?1007r\x1b[?25h\x1b[>4m\x1b[?1036l\x1b[?1049l";

int Count(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) n++;
  return n;
}

// The terminal was taken and, last of all, given back.
void ExpectGivenBack(const std::string& out) {
  EXPECT_NE(out.find(kTake), std::string::npos);
  // The last give-back is the one that counts; searching on from it shows whether the screen was
  // taken again.
  size_t back = out.rfind(kGiveBack);
  ASSERT_NE(back, std::string::npos) << "not given back";
  EXPECT_GT(back, out.find(kTake));
  EXPECT_EQ(out.find("\x1b[?1049h", back), std::string::npos) << "taken again after";
}

TEST(Terminal, OpenAndCloseGiveTheSettingsBackExactly) {
  Pty p = OpenPty();
  termios found = Settings(p.slave);
  Child c = Start(p, [](int results) {
    termios t = Settings(STDIN_FILENO);
    // VMIN and VTIME both 0 make a read return at once, with or without input.
    bool raw = !(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) && !(t.c_iflag & (IXON | ICRNL)) &&
               t.c_cc[VMIN] == 0 && t.c_cc[VTIME] == 0;
    char verdict = raw ? 'R' : 'x';
    (void)!write(results, &verdict, 1);
    TerminalClose();
    TerminalClose();
  });
  ASSERT_TRUE(WaitReady(c));
  char verdict = 0;
  ASSERT_TRUE(WaitReadable(c.results, 5000));
  ASSERT_EQ(read(c.results, &verdict, 1), 1);
  EXPECT_EQ(verdict, 'R') << "raw while open";
  std::string out;
  EXPECT_EQ(Finish(c, p, &out), 0);
  EXPECT_TRUE(SameSettings(Settings(p.slave), found));
  ExpectGivenBack(out);
  EXPECT_EQ(Count(out, kGiveBack), 1) << "a second close does nothing";
  ClosePty(&p);
}

TEST(Terminal, AnExitWithoutCloseStillGivesItBack) {
  Pty p = OpenPty();
  termios found = Settings(p.slave);
  // exit, unlike _exit, runs the exit handlers, and the status 3 must come through them unchanged.
  Child c = Start(p, [](int) { exit(3); });
  std::string out;
  int status = Finish(c, p, &out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  EXPECT_TRUE(SameSettings(Settings(p.slave), found));
  ExpectGivenBack(out);
  ClosePty(&p);
}

TEST(Terminal, TerminatingSignalsWakeTheLoopWhichEndsCleanly) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    Pty p = OpenPty();
    termios found = Settings(p.slave);
    Child c = Start(p, [](int results) {
      // The wait is 10 s and the limit 5 s, so a signal noticed only when the wait runs out gives
      // exit status 1.
      long start = ClockMonotonicMs();
      while (!PlatformQuitRequested()) PlatformWait(10000);
      long waited = ClockMonotonicMs() - start;
      int sig = PlatformQuitSignal();
      TerminalClose();
      (void)!write(results, &sig, sizeof sig);
      _exit(waited < 5000 ? 0 : 1);
    });
    ASSERT_TRUE(WaitReady(c));
    // The ready byte is written before the body starts, so this gives the child time to reach its
    // wait.
    usleep(50000);
    kill(c.pid, sig);
    int reported = 0;
    ASSERT_TRUE(WaitReadable(c.results, 5000)) << strsignal(sig);
    EXPECT_EQ(read(c.results, &reported, sizeof reported), static_cast<ssize_t>(sizeof reported));
    std::string out;
    EXPECT_EQ(Finish(c, p, &out), 0) << strsignal(sig);
    EXPECT_EQ(reported, sig);
    EXPECT_TRUE(SameSettings(Settings(p.slave), found)) << strsignal(sig);
    ExpectGivenBack(out);
    ClosePty(&p);
  }
}

TEST(Terminal, AFatalSignalGivesItBackAndStillEndsTheProgram) {
  for (int sig : {SIGABRT, SIGSEGV, SIGFPE, SIGBUS, SIGILL}) {
    Pty p = OpenPty();
    termios found = Settings(p.slave);
    // Static because the body cannot capture sig; it is set before Start so that the forked copy
    // holds it.
    static int fatal;
    fatal = sig;
    Child c = Start(p, [](int) {
      int quiet = open("/dev/null", O_WRONLY);  // a sanitizer's report is expected here
      dup2(quiet, STDERR_FILENO);
      raise(fatal);
    });
    std::string out;
    int status = Finish(c, p, &out);
    // A sanitizer's own handler, when there is one, reports and exits.
    bool ended = (WIFSIGNALED(status) && WTERMSIG(status) == sig) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
    EXPECT_TRUE(ended) << strsignal(sig) << " status " << status;
    EXPECT_TRUE(SameSettings(Settings(p.slave), found)) << strsignal(sig);
    ExpectGivenBack(out);
    ClosePty(&p);
  }
}

TEST(Terminal, KeysArriveAsPcCodesWithoutBusyWaiting) {
  Pty p = OpenPty();
  Child c = Start(p, [](int results) {
    for (int i = 0; i < 5; i++) {
      uint8_t code = ReadKey();
      (void)!write(results, &code, 1);
    }
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    long cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000L +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000L;
    (void)!write(results, &cpuMs, sizeof cpuMs);
  });
  ASSERT_TRUE(WaitReady(c));
  usleep(300000);  // the reader waits: a busy wait would burn this time
  // The lone ESC comes last, so only the silence after it can tell it from the start of a
  // sequence.
  ASSERT_EQ(write(p.master, "\x1b[Aq\x1b", 5), 5);
  usleep(100000);  // the lone ESC becomes Escape meanwhile
  ASSERT_EQ(write(p.master, "x", 1), 1);
  std::vector<int> codes;
  while (codes.size() < 5 && WaitReadable(c.results, 5000)) {
    uint8_t code;
    if (read(c.results, &code, 1) != 1) break;
    codes.push_back(code);
  }
  // The Up arrow's three bytes give two codes, 0 and 72; then come q, 27 for the lone ESC, and x.
  // That makes the five ReadKey calls.
  EXPECT_EQ(codes, (std::vector<int>{0, 72, 'q', 27, 'x'}));
  long cpuMs = -1;
  ASSERT_TRUE(WaitReadable(c.results, 5000));
  EXPECT_EQ(read(c.results, &cpuMs, sizeof cpuMs), static_cast<ssize_t>(sizeof cpuMs));
  // The child idles for about 300 + 100 ms, so spinning would cost near 400 ms of CPU time, well
  // over the limit.
  EXPECT_LT(cpuMs, 150) << "CPU time of a reader that mostly waited";
  std::string out;
  EXPECT_EQ(Finish(c, p, &out), 0);
  ClosePty(&p);
}

// Alternate scroll, switched off while the program runs, goes back as the
// terminal said it was found, before the restore that only some terminals
// know; the answer to the question is no key.
TEST(Terminal, AlternateScrollGoesBackAsTheTerminalReportedIt) {
  // The digit after the semicolon is the reported state: 1 gives 1007h back, 2 gives 1007l, and 0
  // adds nothing, nor does an answer about mode 1000 or none at all. Each pattern starts at 1000l,
  // so an extra sequence before 1007r breaks the match.
  struct Case {
    const char* answer;
    const char* givenBack;
  } cases[] = {
      {"\x1b[?1007;1$y", "\x1b[?1000l\x1b[?1007h\x1b[?1007r"},
      {"\x1b[?1007;2$y", "\x1b[?1000l\x1b[?1007l\x1b[?1007r"},
      {"\x1b[?1007;0$y", "\x1b[?1000l\x1b[?1007r"},
      {"\x1b[?1000;1$y", "\x1b[?1000l\x1b[?1007r"},
      {"", "\x1b[?1000l\x1b[?1007r"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(k.answer)));
    Pty p = OpenPty();
    Child c = Start(p, [](int results) {
      uint8_t code = ReadKey();
      (void)!write(results, &code, 1);
      TerminalClose();
    });
    ASSERT_TRUE(WaitReady(c));
    // Answer and key go in one write, so any byte of the answer taken for a key would arrive
    // before the z.
    std::string in = std::string(k.answer) + "z";
    ASSERT_EQ(write(p.master, in.data(), in.size()), static_cast<ssize_t>(in.size()));
    uint8_t code = 0;
    ASSERT_TRUE(WaitReadable(c.results, 5000));
    ASSERT_EQ(read(c.results, &code, 1), 1);
    EXPECT_EQ(code, 'z') << "the answer gave a key";
    std::string out;
    EXPECT_EQ(Finish(c, p, &out), 0);
    EXPECT_NE(out.find("\x1b[?1007$p"), std::string::npos) << "not asked";
    EXPECT_NE(out.find(k.givenBack), std::string::npos);
    ClosePty(&p);
  }
}

TEST(Terminal, ReadKeyEndsTheProgramOnATerminatingSignal) {
  Pty p = OpenPty();
  termios found = Settings(p.slave);
  Child c = Start(p, [](int) {
    ReadKey();
    // Reached only if ReadKey returns; 99 tells that apart from the expected 128 + 15 = 143.
    _exit(99);
  });
  ASSERT_TRUE(WaitReady(c));
  usleep(50000);
  kill(c.pid, SIGTERM);
  std::string out;
  int status = Finish(c, p, &out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  EXPECT_TRUE(SameSettings(Settings(p.slave), found));
  ExpectGivenBack(out);
  ClosePty(&p);
}

TEST(Terminal, AResizeRepaintsTheScreen) {
  Pty p = OpenPty();
  Child c = Start(p, [](int) {
    VideoReset(25);
    TextWriteLn("hello");
    while (!PlatformQuitRequested()) {
      TerminalRenderMaybe(false);
      PlatformWait(1000);
    }
    TerminalClose();
  });
  ASSERT_TRUE(WaitReady(c));
  std::string before;
  ReadAvailable(p.master, &before, 200);
  EXPECT_EQ(Count(before, "\x1b[2J"), 1) << "the first frame";
  EXPECT_NE(before.find("hello"), std::string::npos);
  winsize ws{};
  ws.ws_col = 100;
  ws.ws_row = 40;
  ioctl(p.master, TIOCSWINSZ, &ws);
  kill(c.pid, SIGWINCH);  // the pty is not the child's controlling terminal
  std::string after;
  ReadAvailable(p.master, &after, 200);
  // Counted before SIGTERM, since Finish appends the closing output to the same string.
  EXPECT_EQ(Count(after, "\x1b[2J"), 1) << "repainted";
  EXPECT_NE(after.find("hello"), std::string::npos);
  kill(c.pid, SIGTERM);
  EXPECT_EQ(Finish(c, p, &after), 0);
  ClosePty(&p);
}

TEST(Terminal, AHangupOfTheTerminalEndsTheLoop) {
  Pty p = OpenPty();
  Child c = Start(p, [](int) {
    while (!PlatformQuitRequested()) PlatformWait(10000);
    _exit(PlatformQuitSignal() == SIGHUP ? 0 : 1);
  });
  ASSERT_TRUE(WaitReady(c));
  // This is the last master descriptor, as the child closed its own, so the slave now sees a
  // hangup. No signal is sent by the test or the kernel, yet SIGHUP must be reported as the reason
  // to quit.
  close(p.master);
  p.master = open("/dev/null", O_RDONLY);  // Finish reads it: nothing comes
  std::string out;
  EXPECT_EQ(Finish(c, p, &out), 0);
  ClosePty(&p);
}

TEST(PlatformWait, WakesFromAnotherThreadAndKeepsNoStaleWake) {
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point a) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - a).count();
  };
  auto start = Clock::now();
  PlatformWait(40);
  // 5 ms of slack below the 40 asked for allows for rounding in the clocks.
  EXPECT_GE(ms(start), 35) << "slept, not spun";

  std::thread waker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PlatformWake();
  });
  start = Clock::now();
  PlatformWait(5000);
  EXPECT_LT(ms(start), 2000);
  // Joined before the next part, so that this thread's wake cannot land in a later wait.
  waker.join();

  PlatformWake();  // a wake before the sleep is not lost ...
  start = Clock::now();
  PlatformWait(5000);
  EXPECT_LT(ms(start), 2000);
  start = Clock::now();
  PlatformWait(40);  // ... and not kept
  EXPECT_GE(ms(start), 35);
}

TEST(Terminal, OpenRefusesWhatIsNotATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[0], STDIN_FILENO);
    // The verdict travels as the exit status; _exit keeps the child from running the test
    // program's exit handlers.
    _exit(TerminalOpen() == TERM_NOT_A_TTY && !TerminalIsOpen() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
