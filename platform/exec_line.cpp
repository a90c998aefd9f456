#include "platform/exec_line.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/terminal.h"

extern char** environ;

constexpr int kReadChunk = 4096;
constexpr int kNoPidfdCheckMs = 100;  // a kernel without pidfds: how often a child is looked at
constexpr int kDefaultCols = 80;
constexpr int kDefaultRows = 24;

struct ExecLine {
  UartSink sink;               // the driver's receive side
  std::string ranPath;         // the place whose command was started
  bool open;                   // between open and close
  int master;                  // the pseudo-terminal's master, or -1
  int stopFd;                  // eventfd that ends the reader
  int pidfd;                   // readable when the child ended; -1 without
  pid_t child;                 // the command, 0 once reaped
  pid_t lastChild;             // for tests
  std::atomic<bool> stop;      // the reader must end
  std::atomic<bool> carrier;   // the command runs
  bool readerRunning;          // the reader was started
  pthread_t reader;            // reads the master into the sink
  int cols, rows;              // the pseudo-terminal's size
};

static ExecLine exec = {{}, {}, false, -1, -1, -1, 0, 0, {false}, {false}, false, {}, kDefaultCols, kDefaultRows};

static long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000;
}

static void SetCarrier(bool on) {
  if (exec.carrier.exchange(on) == on) return;
  if (exec.sink.lineChanged) exec.sink.lineChanged();
  PlatformWake();
}

static void ApplyWindowSize() {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(exec.cols);
  ws.ws_row = static_cast<unsigned short>(exec.rows);
  if (exec.master >= 0) ioctl(exec.master, TIOCSWINSZ, &ws);
}

// ---------------------------------------------------------------- the child

struct ChildPlan {
  std::string command;             // for sh -c
  std::vector<std::string> env;    // the environment, TERM replaced
  std::vector<char*> argv;         // pointers into the above, null-ended
  std::vector<char*> envp;
};

// Where terminfo descriptions are looked for, in ncurses' order: $TERMINFO,
// ~/.terminfo, $TERMINFO_DIRS (an empty entry standing for the system's
// places), then the system's places.
static const std::vector<std::string> kTerminfoSystemDirs = {"/etc/terminfo", "/lib/terminfo",
                                                            "/usr/share/terminfo"};
static std::vector<std::string> terminfoSystemDirs = kTerminfoSystemDirs;

static bool HasDescription(const std::string& dir, const char* name) {
  if (dir.empty()) return false;
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  // A directory by first letter, or by its hex code where file names
  // ignore case.
  for (const std::string& sub : {std::string(1, name[0]), std::string(hex)})
    if (access((dir + "/" + sub + "/" + name).c_str(), R_OK) == 0) return true;
  return false;
}

static bool HasSystemDescription(const char* name) {
  for (const std::string& dir : terminfoSystemDirs)
    if (HasDescription(dir, name)) return true;
  return false;
}

static bool TerminfoHas(const char* name) {
  const char* only = getenv("TERMINFO");
  const char* home = getenv("HOME");
  if (only && HasDescription(only, name)) return true;
  if (home && HasDescription(std::string(home) + "/.terminfo", name)) return true;
  if (const char* dirs = getenv("TERMINFO_DIRS")) {
    std::string list = std::string(dirs) + ":";
    for (size_t from = 0, colon; (colon = list.find(':', from)) != std::string::npos; from = colon + 1) {
      std::string dir = list.substr(from, colon - from);
      if (dir.empty() ? HasSystemDescription(name) : HasDescription(dir, name)) return true;
    }
  }
  return HasSystemDescription(name);
}

static const char* TerminalType() {
  return TerminfoHas(kExecTerminalType) ? kExecTerminalType : kExecFallbackTerminalType;
}

static void Plan(const std::string& command, ChildPlan* plan) {
  plan->command = command;
  for (char** e = environ; *e; e++)
    if (std::strncmp(*e, "TERM=", 5) != 0) plan->env.push_back(*e);
  plan->env.push_back(std::string("TERM=") + TerminalType());
  static char sh[] = "sh", dashC[] = "-c";
  plan->argv = {sh, dashC, plan->command.data(), nullptr};
  for (std::string& e : plan->env) plan->envp.push_back(e.data());
  plan->envp.push_back(nullptr);
}

// Runs in the forked child: async-signal-safe calls only.
[[noreturn]] static void BecomeCommand(int slave, ChildPlan* plan) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; s++) sigaction(s, &dfl, nullptr);
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  for (int fd = 0; fd <= 2; fd++) dup2(slave, fd);
  syscall(SYS_close_range, 3U, ~0U, 0U);
  execve("/bin/sh", plan->argv.data(), plan->envp.data());
  _exit(127);
}

// The modes a terminal gives its child, as `stty sane` leaves them: echo,
// line editing with CR read as the end of a line (the program sends CR as
// Enter), NL written as CR NL, and the signal keys. The host's bytes are
// single-byte characters: no UTF-8 erase, no eighth bit stripped.
struct ModeFlags {
  tcflag_t termios::*field;
  tcflag_t on, off;
};

static const ModeFlags kChildModes[] = {
    {&termios::c_iflag, BRKINT | ICRNL | IMAXBEL | IXON,
     IGNBRK | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | IUCLC | IXANY | IXOFF | IUTF8},
    {&termios::c_oflag, OPOST | ONLCR,
     OLCUC | OCRNL | ONOCR | ONLRET | OFILL | OFDEL | NLDLY | CRDLY | TABDLY | BSDLY | VTDLY | FFDLY},
    {&termios::c_cflag, CREAD | CS8, CSIZE | PARENB},
    {&termios::c_lflag, ISIG | ICANON | IEXTEN | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE,
     ECHONL | NOFLSH | XCASE | TOSTOP | ECHOPRT | FLUSHO | EXTPROC},
};

struct ControlKey {
  int index;
  cc_t value;
};

static const ControlKey kChildKeys[] = {
    {VINTR, 0x03},    {VQUIT, 0x1C},   {VERASE, 0x7F}, {VKILL, 0x15},  {VEOF, 0x04},
    {VSTART, 0x11},   {VSTOP, 0x13},   {VSUSP, 0x1A},  {VREPRINT, 0x12}, {VWERASE, 0x17},
    {VLNEXT, 0x16},   {VDISCARD, 0x0F}, {VEOL, 0},     {VEOL2, 0},     {VMIN, 1},
    {VTIME, 0},
};

static void ChildModes(termios* t) {
  for (const ModeFlags& m : kChildModes) t->*m.field = (t->*m.field & ~m.off) | m.on;
  for (const ControlKey& k : kChildKeys) t->c_cc[k.index] = k.value;
}

static int OpenPty(int* slaveOut) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return -1;
  char name[128];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
    int err = errno;
    close(master);
    errno = err;
    return -1;
  }
  int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    int err = errno;
    close(master);
    errno = err;
    return -1;
  }
  termios t;
  if (tcgetattr(slave, &t) == 0) {
    ChildModes(&t);
    tcsetattr(slave, TCSANOW, &t);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  *slaveOut = slave;
  return master;
}

static bool StartCommand(const std::string& command, int* errnoOut) {
  ChildPlan plan;
  Plan(command, &plan);
  int slave;
  int master = OpenPty(&slave);
  if (master < 0) {
    *errnoOut = errno;
    return false;
  }
  exec.master = master;
  ApplyWindowSize();
  pid_t pid = fork();
  if (pid == 0) BecomeCommand(slave, &plan);
  int err = errno;
  close(slave);  // the master sees the end once the command's side closes
  if (pid < 0) {
    close(master);
    exec.master = -1;
    *errnoOut = err;
    return false;
  }
  exec.child = exec.lastChild = pid;
  exec.pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  return true;
}

// Whether the command has ended. It is not reaped here: while it is an
// unreaped zombie its process group id cannot go to another process.
static bool Ended() {
  if (exec.child == 0) return true;
  siginfo_t info{};
  int r;
  do r = waitid(P_PID, static_cast<id_t>(exec.child), &info, WEXITED | WNOHANG | WNOWAIT);
  while (r < 0 && errno == EINTR);
  return r < 0 || info.si_pid == exec.child;  // r < 0: not ours to wait for (SIGCHLD ignored)
}

// Waits up to ms for the command to end; true when it did.
static bool WaitEnd(int ms) {
  long deadline = NowMs() + ms;
  for (;;) {
    if (Ended()) return true;
    long left = deadline - NowMs();
    if (left <= 0) return false;
    if (exec.pidfd >= 0) {
      pollfd p = {exec.pidfd, POLLIN, 0};
      poll(&p, 1, static_cast<int>(left));
    } else {
      timespec pause = {0, 10 * 1000000L};
      nanosleep(&pause, nullptr);
    }
  }
}

// What the command left running in its process group ends with it; then
// the command is reaped.
static void EndSession() {
  if (exec.child == 0) return;
  kill(-exec.child, SIGKILL);
  int r;
  do r = waitpid(exec.child, nullptr, 0);
  while (r < 0 && errno == EINTR);
  exec.child = 0;
  if (exec.pidfd >= 0) close(exec.pidfd);
  exec.pidfd = -1;
}

// A hangup first, as a line that drops does; what stays is killed.
static void HangUpCommand() {
  if (exec.child == 0) return;
  kill(-exec.child, SIGHUP);
  kill(-exec.child, SIGCONT);
  WaitEnd(kExecGraceMs);
  EndSession();
}

// ---------------------------------------------------------------- the reader

// Reads what the command wrote (at most room bytes). False: every holder
// of the pseudo-terminal's other side has closed it.
static bool ReadCommand(int room, uint8_t* buf) {
  ssize_t n = read(exec.master, buf, room < kReadChunk ? room : kReadChunk);
  if (n > 0) {
    for (ssize_t i = 0; i < n; i++) exec.sink.receive(buf[i]);
    PlatformWake();
    return true;
  }
  return n < 0 && (errno == EAGAIN || errno == EINTR);
}

// The command ended: what it wrote before is taken first, then the
// carrier drops.
static void* Reader(void*) {
  UartThreadSignals();
  uint8_t buf[kReadChunk];
  bool reading = true;  // the master can still give bytes
  bool ended = false;   // the command has ended
  while (!exec.stop.load() && (reading || !ended)) {
    int room = exec.sink.room();
    if (reading && room <= 0) {
      exec.sink.waitRoom();
      continue;
    }
    pollfd fds[3] = {{exec.stopFd, POLLIN, 0}, {exec.master, POLLIN, 0}, {exec.pidfd, POLLIN, 0}};
    int timeout = ended ? 0 : exec.pidfd < 0 ? kNoPidfdCheckMs : -1;
    if (!reading) fds[1].fd = -1;
    if (ended) fds[2].fd = -1;
    int r = poll(fds, 3, timeout);
    if (r < 0 && errno != EINTR) break;
    if (fds[0].revents) break;
    if (r > 0 && fds[1].revents) reading = ReadCommand(room, buf);
    if (!ended && (fds[2].revents || exec.pidfd < 0)) ended = Ended();
    if (ended && r == 0) reading = false;  // nothing more after the end
  }
  if (!ended) return nullptr;
  EndSession();
  SetCarrier(false);
  return nullptr;
}

// ---------------------------------------------------------------- the line

UartResult ExecLineOpen(const std::string& path, const UartSink& sink, int* errnoOut) {
  std::string command = path.substr(std::strlen(kExecPrefix));
  if (command.empty()) {
    *errnoOut = EINVAL;
    return UART_ERR_OPEN;
  }
  exec.sink = sink;
  exec.stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (exec.stopFd < 0) {
    *errnoOut = errno;
    return UART_ERR_OPEN;
  }
  exec.open = true;
  exec.stop = false;
  if (path == exec.ranPath) return UART_OK;  // it ran; the line stays dead
  exec.ranPath = path;
  if (!StartCommand(command, errnoOut)) {
    close(exec.stopFd);
    exec.stopFd = -1;
    exec.open = false;
    return UART_ERR_OPEN;
  }
  exec.carrier = true;
  int err = pthread_create(&exec.reader, nullptr, Reader, nullptr);
  exec.readerRunning = err == 0;
  if (err != 0) SetCarrier(false);
  return UART_OK;
}

void ExecLineClose() {
  if (!exec.open) return;
  exec.stop = true;
  uint64_t one = 1;
  while (write(exec.stopFd, &one, sizeof one) < 0 && errno == EINTR) {
  }
  if (exec.sink.wakeRoom) exec.sink.wakeRoom();
  if (exec.readerRunning) pthread_join(exec.reader, nullptr);
  exec.readerRunning = false;
  HangUpCommand();
  SetCarrier(false);
  if (exec.master >= 0) close(exec.master);
  exec.master = -1;
  close(exec.stopFd);
  exec.stopFd = -1;
  exec.open = false;
}

UartResult ExecLineWriteByte(uint8_t b, int timeoutMs) {
  if (exec.master < 0) return UART_ERR_WRITE;
  long deadline = NowMs() + timeoutMs;
  for (;;) {
    ssize_t n = write(exec.master, &b, 1);
    if (n == 1) return UART_OK;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return UART_ERR_WRITE;
    long left = deadline - NowMs();
    if (left <= 0 || UartWritesCancelled()) return UART_ERR_WRITE;
    pollfd p = {exec.master, POLLOUT, 0};
    int r = poll(&p, 1, UartWriteWaitSliceMs(left));
    if (r < 0 && errno != EINTR) return UART_ERR_WRITE;
    if (r > 0 && !(p.revents & POLLOUT)) return UART_ERR_WRITE;
  }
}

bool ExecLineCarrier() { return exec.carrier.load(); }

void ExecLineSetWindowSize(int cols, int rows) {
  exec.cols = cols;
  exec.rows = rows;
  if (exec.open) ApplyWindowSize();
}

int ExecLineChildPid() { return exec.lastChild; }

void ExecLineForget() { exec.ranPath.clear(); }

void ExecLineSetTerminfoSystemDirs(const std::vector<std::string>* dirs) {
  terminfoSystemDirs = dirs ? *dirs : kTerminfoSystemDirs;
}
