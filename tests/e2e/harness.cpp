#include "harness.h"
#include "job.h"
#include "keynames.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

struct Session {
  Job job;            // the program
  int termMaster;     // the user's terminal, our end
  int termSlave;      // kept open: settings stay readable, no hang-up
  int comMaster;      // the host's end of the COM line; -1 once closed
  int comSlave;       // kept open so the host can write before the program opens it
  int wake[2];        // wakes the pump thread
  std::string workdir;
  bool ownWorkdir;    // made by SessionStart, removed by SessionEnd
  std::string comPath;
  termios termiosBefore;

  std::mutex lock;                 // guards everything below
  std::condition_variable changed; // generation moved
  unsigned long generation;        // bumped on every byte read or state change
  long lastTermWriteMs;            // when the program last wrote to its terminal
  VScreen* screen;          // what the user's terminal shows
  std::string output;       // raw bytes written to the terminal
  std::string comReceived;  // bytes the program sent to its COM port
  bool stop;                // pump thread: leave
  bool closeCom;            // pump thread: close the COM master
  bool termPaused;          // pump thread: leave the terminal unread
  bool comPaused;           // pump thread: leave the COM line unread
  std::thread pump;
};

// --- time and small I/O helpers ---

static void CloseFd(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

static long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

static void SleepMs(int ms) {
  timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

static void SetFlags(int fd, bool nonblock) {
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  if (nonblock) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Writes all of data to a non-blocking fd, waiting for room at most timeoutMs.
static bool WriteAll(int fd, const char* data, size_t n, int timeoutMs) {
  long deadline = NowMs() + timeoutMs;
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w > 0) {
      data += w;
      n -= (size_t)w;
      continue;
    }
    if (w < 0 && errno != EAGAIN && errno != EINTR) return false;
    long left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd p = {fd, POLLOUT, 0};
    poll(&p, 1, (int)left);
  }
  return true;
}

// The terminal's answers to the program's queries go back as its input.
static void OnTermReply(const char* bytes, size_t len, void* user) {
  Session* s = (Session*)user;
  WriteAll(s->termMaster, bytes, len, 200);
}

static void Wake(Session* s) {
  char c = 1;
  (void)!write(s->wake[1], &c, 1);
}

// --- the pump thread: drains the terminal and the COM line ---

// Reads what fd holds now, a bounded amount so the screen keeps up with a
// program that never pauses; false when the fd is finished.
static bool Drain(int fd, std::string* into) {
  char buf[65536];
  while (into->size() < 4 * sizeof buf) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      into->append(buf, (size_t)n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    return false;  // EIO or end: the other side is gone
  }
  return true;
}

// A frame larger than the pty's buffer arrives in pieces; the rest follows
// within this gap. Reading on until the line pauses keeps tests from
// seeing half a frame.
static const int kFrameGapMs = 5;
static const size_t kFrameMax = 1 << 20;

static void PumpTerminal(Session* s, bool* alive) {
  std::string got;
  *alive = Drain(s->termMaster, &got);
  while (*alive && !got.empty() && got.size() < kFrameMax) {
    pollfd p = {s->termMaster, POLLIN, 0};
    if (poll(&p, 1, kFrameGapMs) <= 0) break;
    *alive = Drain(s->termMaster, &got);
  }
  if (got.empty()) return;
  std::lock_guard<std::mutex> g(s->lock);
  VScreenFeed(s->screen, got.data(), got.size());
  s->output += got;
  s->lastTermWriteMs = NowMs();
  s->generation++;
  s->changed.notify_all();
}

static void PumpCom(Session* s, bool* alive) {
  std::string got;
  *alive = Drain(s->comMaster, &got);
  if (got.empty()) return;
  std::lock_guard<std::mutex> g(s->lock);
  s->comReceived += got;
  s->generation++;
  s->changed.notify_all();
}

// Handles requests from the test thread; false when the thread must leave.
static bool PumpRequests(Session* s) {
  char buf[64];
  while (read(s->wake[0], buf, sizeof buf) > 0) {
  }
  std::lock_guard<std::mutex> g(s->lock);
  if (s->closeCom && s->comMaster >= 0) {
    close(s->comMaster);
    s->comMaster = -1;
    s->closeCom = false;
    s->generation++;
    s->changed.notify_all();
  }
  return !s->stop;
}

static void PumpLoop(Session* s) {
  bool termAlive = true, comAlive = true;
  for (;;) {
    pollfd fds[3];
    int n = 0;
    fds[n++] = {s->wake[0], POLLIN, 0};
    int termAt = -1, comAt = -1;
    bool paused, comPaused;
    {
      std::lock_guard<std::mutex> g(s->lock);
      paused = s->termPaused;
      comPaused = s->comPaused;
    }
    if (termAlive && !paused) {
      termAt = n;
      fds[n++] = {s->termMaster, POLLIN, 0};
    }
    if (comAlive && !comPaused && s->comMaster >= 0) {  // only this thread closes it
      comAt = n;
      fds[n++] = {s->comMaster, POLLIN, 0};
    }
    if (poll(fds, n, -1) < 0 && errno != EINTR) return;
    if (termAt >= 0 && fds[termAt].revents) PumpTerminal(s, &termAlive);
    if (comAt >= 0 && fds[comAt].revents) PumpCom(s, &comAlive);
    if (fds[0].revents && !PumpRequests(s)) return;
  }
}

// --- start and end ---

static bool OpenPty(int* master, int* slave, std::string* path) {
  *master = posix_openpt(O_RDWR | O_NOCTTY);
  if (*master < 0) return false;
  char name[128];
  if (grantpt(*master) != 0 || unlockpt(*master) != 0 ||
      ptsname_r(*master, name, sizeof name) != 0) {
    close(*master);
    return false;
  }
  *slave = open(name, O_RDWR | O_NOCTTY);
  if (*slave < 0) {
    close(*master);
    return false;
  }
  SetFlags(*master, true);
  SetFlags(*slave, false);
  *path = name;
  return true;
}

static std::string Substitute(const std::string& arg, const std::string& com) {
  std::string out = arg;
  size_t at;
  while ((at = out.find("{com}")) != std::string::npos) out.replace(at, 5, com);
  return out;
}

static std::string EnvName(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

// The program's environment: ours without what describes our own terminal.
static std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  static const char* const kDropped[] = {"TERM", "COLORTERM", "LINES", "COLUMNS"};
  std::vector<std::string> env;
  for (char** e = environ; *e; e++) {
    std::string entry = *e, name = EnvName(entry);
    bool drop = false;
    for (const char* d : kDropped) drop = drop || name == d;
    for (const std::string& x : extra) drop = drop || name == EnvName(x);
    if (!drop) env.push_back(entry);
  }
  env.push_back("TERM=xterm-256color");
  for (const std::string& x : extra) env.push_back(x);
  return env;
}

// Starts the program as the terminal's job; false when it cannot run.
static bool Launch(Session* s, const char* binary, const std::vector<std::string>& args,
                   const std::vector<std::string>& extraEnv) {
  // The program starts in workdir: a relative path must not depend on it.
  char* absolute = realpath(binary, nullptr);
  std::vector<std::string> argv = {absolute ? absolute : binary};
  free(absolute);
  for (const std::string& a : args) argv.push_back(Substitute(a, s->comPath));
  return JobStart(&s->job, argv, ChildEnvironment(extraEnv), s->termSlave, s->workdir);
}

static Session* SessionNew(int cols, int rows, const char* workdir) {
  Session* s = new Session();
  s->job = Job{-1, -1, -1, -1, false, -1};
  s->termMaster = s->termSlave = s->comMaster = s->comSlave = -1;
  s->wake[0] = s->wake[1] = -1;
  s->generation = 0;
  s->lastTermWriteMs = NowMs();
  s->screen = VScreenNew(cols, rows, OnTermReply, s);
  s->stop = s->closeCom = s->termPaused = s->comPaused = false;
  s->ownWorkdir = workdir == nullptr;
  s->workdir = workdir ? std::string(workdir) : TempDirMake();
  return s;
}

static bool LinesOpen(Session* s, int cols, int rows) {
  std::string termPath;
  if (!OpenPty(&s->termMaster, &s->termSlave, &termPath)) return false;
  if (!OpenPty(&s->comMaster, &s->comSlave, &s->comPath)) return false;
  winsize ws = {(unsigned short)rows, (unsigned short)cols, 0, 0};
  ioctl(s->termMaster, TIOCSWINSZ, &ws);
  tcgetattr(s->termSlave, &s->termiosBefore);
  // A serial line carries bytes unchanged; no echo before the program opens it.
  termios raw;
  tcgetattr(s->comSlave, &raw);
  cfmakeraw(&raw);
  tcsetattr(s->comSlave, TCSANOW, &raw);
  return pipe2(s->wake, O_CLOEXEC | O_NONBLOCK) == 0;
}

static void SessionFree(Session* s) {
  if (s->pump.joinable()) {
    {
      std::lock_guard<std::mutex> g(s->lock);
      s->stop = true;
    }
    Wake(s);
    s->pump.join();
  }
  int* fds[] = {&s->termMaster, &s->termSlave, &s->comMaster, &s->comSlave,
                &s->wake[0],    &s->wake[1]};
  for (int* fd : fds) CloseFd(fd);
  VScreenFree(s->screen);
  if (s->ownWorkdir && !s->workdir.empty()) TempDirRemove(s->workdir);
  delete s;
}

Session* SessionStart(const char* binary, const std::vector<std::string>& args, int cols,
                      int rows, const char* workdir, const std::vector<std::string>& env) {
  Session* s = SessionNew(cols, rows, workdir);
  if (s->workdir.empty() || !LinesOpen(s, cols, rows)) {
    SessionFree(s);
    return nullptr;
  }
  if (!Launch(s, binary, args, env)) {
    SessionFree(s);
    return nullptr;
  }
  s->pump = std::thread(PumpLoop, s);
  return s;
}

void SessionEnd(Session* s) {
  if (!s) return;
  JobEnd(&s->job);
  SessionFree(s);
}

const std::string& SessionWorkdir(Session* s) { return s->workdir; }
const std::string& SessionComPath(Session* s) { return s->comPath; }
int SessionPid(Session* s) { return s->job.pid; }

// --- the host ---

bool HostSend(Session* s, const std::string& bytes, int timeoutMs) {
  int fd;
  {
    std::lock_guard<std::mutex> g(s->lock);
    fd = s->closeCom ? -1 : s->comMaster;
  }
  return fd >= 0 && WriteAll(fd, bytes.data(), bytes.size(), timeoutMs);
}

bool HostExpect(Session* s, const std::string& bytes, int timeoutMs) {
  return WaitFor(
      s, [&] { return HostReceived(s).find(bytes) != std::string::npos; }, timeoutMs);
}

std::string HostReceived(Session* s) {
  std::lock_guard<std::mutex> g(s->lock);
  return s->comReceived;
}

std::string HostTake(Session* s) {
  std::lock_guard<std::mutex> g(s->lock);
  std::string out;
  out.swap(s->comReceived);
  return out;
}

void HostClose(Session* s) {
  std::unique_lock<std::mutex> g(s->lock);
  if (s->comMaster < 0) return;
  s->closeCom = true;
  g.unlock();
  Wake(s);
  g.lock();
  s->changed.wait_for(g, std::chrono::seconds(2), [&] { return s->comMaster < 0; });
}

// --- the keyboard ---

bool PressKey(Session* s, const std::string& name) {
  std::string seq = KeySequence(name);
  if (seq.empty()) return false;
  bool sent = WriteAll(s->termMaster, seq.data(), seq.size(), 2000);
  // A lone ESC is the Escape key only when nothing follows it at once.
  if (seq == "\x1b") SleepMs(100);
  return sent;
}

void TypeText(Session* s, const std::string& text) {
  WriteAll(s->termMaster, text.data(), text.size(), 2000);
}

// --- the screen ---

std::string ScreenText(Session* s, int col, int row, int len) {
  std::lock_guard<std::mutex> g(s->lock);
  return VScreenText(s->screen, col, row, len);
}

std::string ScreenRow(Session* s, int row) {
  std::string out;
  {
    std::lock_guard<std::mutex> g(s->lock);
    out = VScreenText(s->screen, 1, row, VScreenCols(s->screen));
  }
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

int ScreenRows(Session* s) {
  std::lock_guard<std::mutex> g(s->lock);
  return VScreenRows(s->screen);
}

std::string ScreenDump(Session* s) {
  std::string out;
  int rows = ScreenRows(s);
  for (int r = 1; r <= rows; r++) {
    char label[16];
    snprintf(label, sizeof label, "%2d|", r);
    out += label + ScreenRow(s, r) + "\n";
  }
  return out;
}

ScreenCellInfo ScreenCell(Session* s, int col, int row) {
  std::lock_guard<std::mutex> g(s->lock);
  return VScreenCell(s->screen, col, row);
}

void ScreenCursor(Session* s, int* col, int* row) {
  std::lock_guard<std::mutex> g(s->lock);
  VScreenCursor(s->screen, col, row);
}

bool ScreenCursorVisible(Session* s) {
  std::lock_guard<std::mutex> g(s->lock);
  return VScreenCursorVisible(s->screen);
}

bool ScreenAltActive(Session* s) {
  std::lock_guard<std::mutex> g(s->lock);
  return VScreenAltActive(s->screen);
}

void SessionResize(Session* s, int cols, int rows) {
  {
    std::lock_guard<std::mutex> g(s->lock);
    VScreenResize(s->screen, cols, rows);
  }
  winsize ws = {(unsigned short)rows, (unsigned short)cols, 0, 0};
  ioctl(s->termMaster, TIOCSWINSZ, &ws);
}

// --- waiting ---

bool WaitFor(Session* s, const std::function<bool()>& pred, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    unsigned long seen;
    {
      std::lock_guard<std::mutex> g(s->lock);
      seen = s->generation;
    }
    if (pred()) return true;
    std::unique_lock<std::mutex> g(s->lock);
    if (!s->changed.wait_until(g, deadline, [&] { return s->generation != seen; })) break;
  }
  return pred();
}

bool WaitForText(Session* s, const std::string& text, int timeoutMs, int row) {
  return WaitFor(
      s,
      [&] {
        if (row > 0) return ScreenRow(s, row).find(text) != std::string::npos;
        for (int r = 1, rows = ScreenRows(s); r <= rows; r++)
          if (ScreenRow(s, r).find(text) != std::string::npos) return true;
        return false;
      },
      timeoutMs);
}

// Quiet counted from the later of the last write and since.
static bool WaitForQuietSince(Session* s, long since, int quietMs, int timeoutMs) {
  long deadline = NowMs() + timeoutMs;
  std::unique_lock<std::mutex> g(s->lock);
  for (;;) {
    long now = NowMs();
    long quietAt = std::max(s->lastTermWriteMs, since) + quietMs;
    if (now >= quietAt) return true;
    if (now >= deadline) return false;
    s->changed.wait_for(g, std::chrono::milliseconds(std::min(quietAt, deadline) - now));
  }
}

bool WaitForQuiet(Session* s, int quietMs, int timeoutMs) {
  return WaitForQuietSince(s, 0, quietMs, timeoutMs);
}

// --- the program ---

void SessionSignal(Session* s, int sig) { JobSignal(&s->job, sig); }

void SessionPauseTerminal(Session* s, bool paused) {
  {
    std::lock_guard<std::mutex> g(s->lock);
    s->termPaused = paused;
  }
  Wake(s);
}

void SessionPauseCom(Session* s, bool paused) {
  {
    std::lock_guard<std::mutex> g(s->lock);
    s->comPaused = paused;
  }
  Wake(s);
}

bool SessionWaitExit(Session* s, int timeoutMs, int* exitCode) {
  if (!JobEnded(&s->job, timeoutMs)) return false;
  // The last bytes it wrote may still be on their way through the pty,
  // behind the news of its end.
  WaitForQuietSince(s, NowMs(), 100, 2000);
  if (exitCode) *exitCode = s->job.exitCode;
  return true;
}

bool SessionRunning(Session* s) { return s->job.pid > 0 && !JobEnded(&s->job, 0); }

std::string SessionOutput(Session* s) {
  std::lock_guard<std::mutex> g(s->lock);
  return s->output;
}

long SessionCpuTimeMs(Session* s) {
  if (!SessionRunning(s)) return -1;
  std::string stat = FileRead("/proc/" + std::to_string(s->job.pid) + "/stat");
  size_t at = stat.rfind(')');
  if (at == std::string::npos) return -1;
  // After the command's name: state is field 3, utime 14, stime 15.
  unsigned long utime = 0, stime = 0;
  if (sscanf(stat.c_str() + at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
             &utime, &stime) != 2)
    return -1;
  return (long)((utime + stime) * 1000 / (unsigned long)sysconf(_SC_CLK_TCK));
}

std::string SessionTermiosDiff(Session* s) {
  termios now;
  if (tcgetattr(s->termSlave, &now) != 0) return "cannot read the terminal's settings";
  const termios& was = s->termiosBefore;
  std::string diff;
  char line[96];
  struct Flag {
    const char* name;
    tcflag_t was, now;
  };
  const Flag flags[] = {{"iflag", was.c_iflag, now.c_iflag}, {"oflag", was.c_oflag, now.c_oflag},
                        {"cflag", was.c_cflag, now.c_cflag}, {"lflag", was.c_lflag, now.c_lflag}};
  for (const Flag& f : flags)
    if (f.was != f.now) {
      snprintf(line, sizeof line, "%s %#x -> %#x; ", f.name, (unsigned)f.was, (unsigned)f.now);
      diff += line;
    }
  for (int i = 0; i < NCCS; i++)
    if (was.c_cc[i] != now.c_cc[i]) {
      snprintf(line, sizeof line, "c_cc[%d] %d -> %d; ", i, was.c_cc[i], now.c_cc[i]);
      diff += line;
    }
  if (cfgetispeed(&was) != cfgetispeed(&now) || cfgetospeed(&was) != cfgetospeed(&now))
    diff += "speed; ";
  return diff;
}
