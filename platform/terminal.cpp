#include "platform/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/render.h"
#include "platform/video.h"

constexpr int kFrameIntervalMs = 20;
// Giving the terminal back waits this long for it to take the last bytes
// while it takes none, and at most the second bound in all (the first
// after a quit signal, which must end the program within a second).
constexpr int kCloseStallMs = 300;
constexpr int kCloseMaxMs = 2000;
constexpr int kCloseAfterQuitMs = 600;
// Bells beyond this much waiting output are dropped.
constexpr size_t kBellRoom = 64 * 1024;

// Alternate screen, Alt sends ESC, modified-key reporting level 1, mouse
// buttons reported in the SGR form (the wheel would otherwise be turned
// into cursor keys: alternate scroll off, its setting saved), cursor
// hidden until the first frame places it; last, the question of how
// alternate scroll was found, for terminals that cannot save it.
static const char kTakeSequence[] =
    "\x1b[?1049h\x1b[?1036h\x1b[>4;1m\x1b[?1007s\x1b[?1000h\x1b[?1006h\x1b[?1007l\x1b[?25l\x1b[?1007$p";
// Plain colours, mouse reporting off; then alternate scroll as the
// terminal said it was found, if it said, and as saved; cursor shown, key
// modes back, primary screen.
constexpr std::string_view kGiveBackHead = "\x1b[0m\x1b[?1006l\x1b[?1000l";
constexpr std::string_view kGiveBackTail = "\x1b[?1007r\x1b[?25h\x1b[>4m\x1b[?1036l\x1b[?1049l";
// Alternate scroll as found: not known, set, reset.
constexpr std::string_view kAlternateScrollFound[] = {"", "\x1b[?1007h", "\x1b[?1007l"};
static volatile sig_atomic_t alternateScrollFound = 0;  // index into those

// The give-back, in its order.
struct GiveBack {
  std::string_view parts[3];
};

static GiveBack GiveBackNow() {
  return GiveBack{{kGiveBackHead, kAlternateScrollFound[alternateScrollFound], kGiveBackTail}};
}

void TerminalModeReported(int mode, int value) {
  if (mode != 1007) return;
  if (value == 1 || value == 3) alternateScrollFound = 1;
  if (value == 2 || value == 4) alternateScrollFound = 2;
}

struct TerminalState {
  bool open;           // the terminal is ours
  bool exitHooked;     // TerminalClose registered with atexit
  termios found;       // settings as found, given back at close
  termios raw;         // settings while the terminal is ours
  long lastFrameMs;    // when the last frame went out
  int outFlagsFound;   // stdout's file status flags, when outFd shares them; else -1
  std::string waiting; // output the terminal has not taken yet, in order
};

static TerminalState terminal = {false, false, {}, {}, 0, -1, {}};
// Where output goes while the terminal is ours: a descriptor of its own
// that never blocks, so a terminal that reads nothing (a stalled pane, a
// suspended ssh) cannot hold the program in write(). Read by handlers.
static volatile int outFd = STDOUT_FILENO;
static RenderState renderState;
void (*terminalViewHook)(RenderView* view, TextLayer* shown) = nullptr;
static std::string frameText;  // kept between frames so its storage is reused

// Set by signal handlers, read by the main thread.
static volatile sig_atomic_t terminalTaken;  // the handlers must give it back
static volatile sig_atomic_t quitSignal;     // a terminating signal, 0 none
static volatile sig_atomic_t resizePending;  // SIGWINCH or SIGCONT: repaint
static int signalPipe[2] = {-1, -1};         // handlers write a byte to wake the sleep

// ---------------------------------------------------------------- writes

// Async-signal-safe: for the handlers. What the terminal has no room for
// is lost; the handler must not wait.
static bool WriteRaw(const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(outFd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

// Writes what waits as far as the terminal takes it now; true when all
// went. A terminal that is gone is a hang-up.
static bool Flush() {
  std::string& w = terminal.waiting;
  size_t done = 0;
  while (done < w.size()) {
    ssize_t n = write(outFd, w.data() + done, w.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (!quitSignal) quitSignal = SIGHUP;
    done = w.size();
  }
  w.erase(0, done);
  return w.empty();
}

static void Send(const char* p, size_t n) {
  terminal.waiting.append(p, n);
  Flush();
}

// A descriptor of the terminal with its own file status flags, made
// non-blocking; stdout's own is shared with the shell and others, so it is
// only changed (and put back at close) when no such descriptor can be had.
static void OpenOutput() {
  terminal.outFlagsFound = -1;
  int fd = open("/proc/self/fd/1", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    char name[256];
    if (ttyname_r(STDOUT_FILENO, name, sizeof name) == 0) fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) {
    terminal.outFlagsFound = fcntl(STDOUT_FILENO, F_GETFL);
    if (terminal.outFlagsFound >= 0) fcntl(STDOUT_FILENO, F_SETFL, terminal.outFlagsFound | O_NONBLOCK);
    fd = STDOUT_FILENO;
  }
  outFd = fd;
}

static void CloseOutput() {
  int fd = outFd;
  outFd = STDOUT_FILENO;
  if (fd != STDOUT_FILENO) close(fd);
  if (terminal.outFlagsFound >= 0) fcntl(STDOUT_FILENO, F_SETFL, terminal.outFlagsFound);
  terminal.outFlagsFound = -1;
}

// Async-signal-safe. A terminal that did not take the last frames still
// gets the give-back: when it has no room, what is queued for it is thrown
// away, so that the give-back alone reaches it (CAN ends a sequence cut
// short).
static bool WriteGiveBack() {
  if (!WriteRaw("\x18", 1)) return false;
  for (std::string_view part : GiveBackNow().parts)
    if (!WriteRaw(part.data(), part.size())) return false;
  return true;
}

static void GiveBackAlone() {
  if (WriteGiveBack()) return;
  tcflush(outFd, TCOFLUSH);
  WriteGiveBack();
}

// The last output, given the terminal's time to take it but never more
// than the close bounds.
static void FlushForClose() {
  long start = ClockMonotonicMs();
  long limit = quitSignal ? kCloseAfterQuitMs : kCloseMaxMs;
  long lastProgress = start;
  size_t left = terminal.waiting.size();
  while (!Flush()) {
    long now = ClockMonotonicMs();
    if (terminal.waiting.size() < left) {
      left = terminal.waiting.size();
      lastProgress = now;
    }
    long wait = lastProgress + kCloseStallMs - now;
    if (start + limit - now < wait) wait = start + limit - now;
    if (wait <= 0) break;
    pollfd out{outFd, POLLOUT, 0};
    poll(&out, 1, static_cast<int>(wait));
  }
  if (!terminal.waiting.empty()) GiveBackAlone();
  terminal.waiting.clear();
}

// ---------------------------------------------------------------- signals

static void NotifyMainThread() {
  if (signalPipe[1] < 0) return;
  char byte = 1;
  ssize_t ignored = write(signalPipe[1], &byte, 1);  // a full pipe already wakes
  (void)ignored;
}

// Async-signal-safe: write and tcsetattr only. CAN first ends a sequence
// a frame may have left half written.
static void GiveBackFromHandler() {
  if (!terminalTaken) return;
  GiveBackAlone();
  tcsetattr(STDIN_FILENO, TCSANOW, &terminal.found);
}

static const int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
static const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
static const int kScreenSignals[] = {SIGWINCH, SIGCONT, SIGTSTP};

static struct sigaction previousAction[NSIG];  // handlers found, put back at close

// The handler found before ours (the default, or a sanitizer's) then
// takes the signal; an ignored one becomes the default, so it still ends.
static void ReraiseWithPrevious(int sig) {
  struct sigaction previous = previousAction[sig];
  if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
  sigaction(sig, &previous, nullptr);
  raise(sig);
}

static void OnQuitSignal(int sig) {
  int savedErrno = errno;
  if (quitSignal) {  // asked twice: the program is stuck, so end it now
    GiveBackFromHandler();
    ReraiseWithPrevious(sig);
  }
  quitSignal = sig;
  NotifyMainThread();
  errno = savedErrno;
}

static void OnFatalSignal(int sig) {
  GiveBackFromHandler();
  ReraiseWithPrevious(sig);
}

static void InstallHandler(int sig, void (*handler)(int), bool keepPrevious);

// Ctrl-Z cannot come from the keyboard (no ISIG), but a job-control stop
// can: the terminal is given back while stopped and taken again after.
static void OnStopSignal(int sig) {
  int savedErrno = errno;
  GiveBackFromHandler();
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigaction(sig, &standard, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);  // stops here until continued
  InstallHandler(sig, OnStopSignal, false);
  if (terminalTaken) {
    tcsetattr(STDIN_FILENO, TCSANOW, &terminal.raw);
    WriteRaw(kTakeSequence, sizeof kTakeSequence - 1);
  }
  resizePending = 1;
  NotifyMainThread();
  errno = savedErrno;
}

// A resize, or a continue after a stop that another program (the shell)
// may have used to change the settings: repaint, and raw mode again.
static void OnScreenSignal(int sig) {
  int savedErrno = errno;
  if (sig == SIGCONT && terminalTaken) tcsetattr(STDIN_FILENO, TCSANOW, &terminal.raw);
  resizePending = 1;
  NotifyMainThread();
  errno = savedErrno;
}

static void InstallHandler(int sig, void (*handler)(int), bool keepPrevious) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, keepPrevious ? &previousAction[sig] : nullptr);
}

static void InstallSignalHandlers() {
  for (int sig : kQuitSignals) {
    // One ignored when the program started (nohup) stays ignored.
    sigaction(sig, nullptr, &previousAction[sig]);
    if (previousAction[sig].sa_handler != SIG_IGN) InstallHandler(sig, OnQuitSignal, true);
  }
  for (int sig : kFatalSignals) InstallHandler(sig, OnFatalSignal, true);
  InstallHandler(SIGWINCH, OnScreenSignal, true);
  InstallHandler(SIGCONT, OnScreenSignal, true);
  InstallHandler(SIGTSTP, OnStopSignal, true);
}

static void RestoreSignalHandlers() {
  for (int sig : kQuitSignals) sigaction(sig, &previousAction[sig], nullptr);
  for (int sig : kFatalSignals) sigaction(sig, &previousAction[sig], nullptr);
  for (int sig : kScreenSignals) sigaction(sig, &previousAction[sig], nullptr);
}

static void OpenSignalPipe() {
  if (signalPipe[0] >= 0) return;
  if (pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) signalPipe[0] = signalPipe[1] = -1;
}

static void Drain(int fd) {
  char buf[64];
  while (read(fd, buf, sizeof buf) > 0) {
  }
}

// The wake event exists from the first use on, whether or not the
// terminal is open, so the serial reader can wake the loop in tests too.
static int WakeFd() {
  static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return fd;
}

void PlatformWake() {
  uint64_t one = 1;
  ssize_t ignored = write(WakeFd(), &one, sizeof one);  // a full counter already wakes
  (void)ignored;
}

bool PlatformQuitRequested() { return quitSignal != 0; }
int PlatformQuitSignal() { return quitSignal; }
int PlatformExitStatus() { return quitSignal ? 128 + quitSignal : 0; }

// ---------------------------------------------------------------- open, close

void TerminalSize(int* cols, int* rows) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 && ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) != 0) ws = winsize{};
  *cols = ws.ws_col;
  *rows = ws.ws_row;
}

static void MakeRaw(termios* t) {
  t->c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t->c_oflag &= ~OPOST;
  t->c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t->c_cflag &= ~(CSIZE | PARENB);
  t->c_cflag |= CS8;
  t->c_cc[VMIN] = 0;  // reads never block: the sleep is poll's
  t->c_cc[VTIME] = 0;
}

static bool SetTermios(const termios* t, int when) {
  while (tcsetattr(STDIN_FILENO, when, t) != 0)
    if (errno != EINTR) return false;
  return true;
}

static bool TrueColourWanted() {
  const char* c = std::getenv("COLORTERM");
  return c && (std::strcmp(c, "truecolor") == 0 || std::strcmp(c, "24bit") == 0);
}

TermResult TerminalOpen() {
  if (terminal.open) return TERM_OK;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return TERM_NOT_A_TTY;
  if (tcgetattr(STDIN_FILENO, &terminal.found) != 0) return TERM_IO;
  terminal.raw = terminal.found;
  MakeRaw(&terminal.raw);
  OpenSignalPipe();
  quitSignal = 0;
  resizePending = 0;
  terminalTaken = 1;  // from here on a signal gives the terminal back
  InstallSignalHandlers();
  if (!terminal.exitHooked) terminal.exitHooked = std::atexit(TerminalClose) == 0;
  if (!SetTermios(&terminal.raw, TCSADRAIN)) {
    terminalTaken = 0;
    RestoreSignalHandlers();
    return TERM_IO;
  }
  terminal.open = true;
  terminal.waiting.clear();
  OpenOutput();
  alternateScrollFound = 0;
  Send(kTakeSequence, sizeof kTakeSequence - 1);
  int cols, rows;
  TerminalSize(&cols, &rows);
  RenderInit(&renderState, cols, rows, TrueColourWanted());
  KeyDecoderReset();
  terminal.lastFrameMs = ClockMonotonicMs();
  return TERM_OK;
}

// TCSANOW: waiting for the output to drain could wait for ever.
void TerminalClose() {
  if (!terminal.open) return;
  terminal.open = false;
  for (std::string_view part : GiveBackNow().parts) terminal.waiting.append(part);
  FlushForClose();
  SetTermios(&terminal.found, TCSANOW);
  terminalTaken = 0;
  RestoreSignalHandlers();
  CloseOutput();
}

bool TerminalIsOpen() { return terminal.open; }

[[noreturn]] void PlatformHalt(int code) {
  TerminalClose();
  std::exit(code);
}

static void (*quitHandler)() = nullptr;

void PlatformSetQuit(void (*quit)()) { quitHandler = quit; }

[[noreturn]] void PlatformQuit() {
  void (*quit)() = quitHandler;
  quitHandler = nullptr;  // a second signal during the shutdown halts at once
  if (quit) quit();
  PlatformHalt(PlatformExitStatus());
}

// ---------------------------------------------------------------- frames

static void TakeResize() {
  resizePending = 0;
  int cols, rows;
  TerminalSize(&cols, &rows);
  renderState.clipCols = cols;
  renderState.clipRows = rows;
  RenderInvalidate(&renderState);
}

// While the terminal has not taken the last frame no new one is made: the
// renderer's picture of the terminal is what it will show once it has,
// so the next frame carries every change since.
void TerminalRender() {
  if (!terminal.open) return;
  if (!Flush()) return;
  if (resizePending) TakeResize();
  frameText.clear();
  if (terminalViewHook) {
    static RenderView view;  // large: kept off the stack
    view.rows = 0;
    TextLayer shown = text;
    terminalViewHook(&view, &shown);
    RenderFrameWith(&renderState, video, shown, &view, &frameText);
  } else {
    RenderFrame(&renderState, video, text, &frameText);
  }
  if (!frameText.empty()) Send(frameText.data(), frameText.size());
  terminal.lastFrameMs = ClockMonotonicMs();
}

void TerminalRenderMaybe(bool busy) {
  if (!terminal.open) return;
  if (busy && ClockMonotonicMs() - terminal.lastFrameMs < kFrameIntervalMs) return;
  TerminalRender();
}

void TerminalInvalidate() { RenderInvalidate(&renderState); }

void TerminalBell() {
  if (terminal.open && terminal.waiting.size() < kBellRoom) Send("\a", 1);
}

// ---------------------------------------------------------------- input

// Bytes the key queue can surely take: one byte gives at most one key of
// two codes, and a late byte may first settle a pending ESC.
static int KeyBytesWanted() { return (KeyQueueRoom() - 4) / 2; }

void TerminalReadKeys() {
  if (!terminal.open) return;
  uint8_t buf[128];
  for (;;) {
    int room = KeyBytesWanted();
    if (room <= 0) break;
    int want = room < static_cast<int>(sizeof buf) ? room : static_cast<int>(sizeof buf);
    ssize_t n = read(STDIN_FILENO, buf, static_cast<size_t>(want));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // nothing waiting (VMIN 0, VTIME 0)
    KeyDecoderFeed(buf, static_cast<int>(n), ClockMonotonicMs());
    if (n < want) break;
  }
  KeyDecoderTick(ClockMonotonicMs());
}

// A pending lone ESC is settled when its delay is over, so the sleep ends
// by then.
static int ShortenForEscape(int timeoutMs) {
  int escWait = KeyDecoderTick(ClockMonotonicMs());
  if (escWait >= 0 && (timeoutMs < 0 || escWait < timeoutMs)) return escWait;
  return timeoutMs;
}

static void SleepOn(int timeoutMs, bool withWake) {
  pollfd fds[4];
  int count = 0;
  int keyIndex = -1, wakeIndex = -1, signalIndex = -1, outIndex = -1;
  if (terminal.open && KeyBytesWanted() > 0) {  // else waiting keys would wake it at once, again and again
    keyIndex = count;
    fds[count++] = pollfd{STDIN_FILENO, POLLIN, 0};
  }
  if (withWake && WakeFd() >= 0) {
    wakeIndex = count;
    fds[count++] = pollfd{WakeFd(), POLLIN, 0};
  }
  if (signalPipe[0] >= 0) {
    signalIndex = count;
    fds[count++] = pollfd{signalPipe[0], POLLIN, 0};
  }
  if (terminal.open && !terminal.waiting.empty()) {  // room again: the rest goes, and a frame after
    outIndex = count;
    fds[count++] = pollfd{outFd, POLLOUT, 0};
  }
  int ready = poll(fds, static_cast<nfds_t>(count), ShortenForEscape(timeoutMs));
  if (ready > 0) {
    if (wakeIndex >= 0 && (fds[wakeIndex].revents & POLLIN)) Drain(WakeFd());
    if (signalIndex >= 0 && (fds[signalIndex].revents & POLLIN)) Drain(signalPipe[0]);
    if (keyIndex >= 0 && (fds[keyIndex].revents & (POLLHUP | POLLERR | POLLNVAL)) && !quitSignal)
      quitSignal = SIGHUP;  // the terminal hung up
    if (outIndex >= 0 && fds[outIndex].revents) Flush();
  }
  TerminalReadKeys();
  KeyDecoderTick(ClockMonotonicMs());
}

void PlatformWait(int timeoutMs) { SleepOn(timeoutMs, true); }

void TerminalWaitKey(int timeoutMs) { SleepOn(timeoutMs, false); }
