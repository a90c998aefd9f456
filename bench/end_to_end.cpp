// End to end, as the player sees it: the 20 MB game transcript sent down
// the COM line (a pseudo-terminal) of the real vtrx3, whose screen goes to
// a terminal (a quick stand-in on another pseudo-terminal, 80x50), timed until the
// transcript's last line is shown; and cat of the same file into the same
// kind of terminal, in the same run, rounds interleaved. Then, per
// program: a hot key's latency while the transcript floods in, the CPU it
// uses idle, and its resident memory.
//
//   end_to_end [--rounds N] [--presses N] [--tmux] [--view] PROGRAM...
//
// PROGRAM defaults to the built vtrx3; --tmux also runs the rounds in a
// tmux pane (80x50), its screen read with capture-pane. --view opens the
// history view (Alt-G) before the transcript starts, so that the flood
// arrives below it.
//
// Several programs (say, an older build beside this one) are measured in
// the same rounds. Every figure printed is a median over the rounds.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <ftw.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "transcript.h"

#ifndef VTRX3_PATH
#define VTRX3_PATH "vtrx3"
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCols = 80, kRows = 50;
const char kEndLine[] = "=== end of the transcript, 7f3e ===";
const char kAltZero[] = "\x1b" "0";  // Alt-0: a sector scan
const char kAltG[] = "\x1b" "g";     // Alt-G: the history view
const char kViewMarker[] = "Esc or scroll down";
bool openView = false;  // the rounds run with the history view open
const char kSectorScan[] = "sca se\r";

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

bool OpenPty(int* master, std::string* slavePath) {
  *master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (*master < 0) return false;
  char name[128];
  if (grantpt(*master) != 0 || unlockpt(*master) != 0 || ptsname_r(*master, name, sizeof name) != 0) return false;
  fcntl(*master, F_SETFL, fcntl(*master, F_GETFL) | O_NONBLOCK);
  *slavePath = name;
  return true;
}

// ---------------------------------------------------------------- the terminal

// The user's terminal, standing in for xterm or tmux: an 80x50 screen of
// code points with their colours, kept by a small ECMA-48 parser (UTF-8,
// CR, LF, BS, TAB, cursor movement and position, erase, SGR, the alternate
// screen, the scrolling region), scrolling by a ring of rows. It is quick, so that what is timed
// is the program (or cat) and not the terminal. libvterm, which the tests
// use, moves its whole screen for every line and takes 10 s for cat alone.
struct Screen {
  uint32_t cells[kRows][kCols];
  uint16_t attrs[kRows][kCols];
  int first = 0;  // ring index of the top row
  int x = 0, y = 0;
  int top = 0, bottom = kRows - 1;  // scrolling region
  bool wrapPending = false;
  uint16_t attr = 0;
  int state = 0;  // 0 ground, 1 ESC, 2 CSI, 3 OSC, 4 one byte to skip
  int params[16];
  int nParams = 0;
  bool privateMarker = false;
  uint32_t utf = 0;
  int utfLeft = 0;
  int savedX = 0, savedY = 0;
};

uint32_t* Row(Screen* s, int y) { return s->cells[(s->first + y) % kRows]; }

void ClearCells(Screen* s, int y, int from, int to) {
  int r = (s->first + y) % kRows;
  for (int x = from; x < to; x++) {
    s->cells[r][x] = ' ';
    s->attrs[r][x] = s->attr;
  }
}

void ScreenReset(Screen* s) {
  s->first = s->x = s->y = 0;
  s->top = 0;
  s->bottom = kRows - 1;
  s->wrapPending = false;
  s->attr = 0;
  s->state = 0;
  for (int y = 0; y < kRows; y++) ClearCells(s, y, 0, kCols);
}

void LineFeed(Screen* s) {
  if (s->y != s->bottom) {
    if (s->y < kRows - 1) s->y++;
    return;
  }
  if (s->top == 0 && s->bottom == kRows - 1) {
    s->first = (s->first + 1) % kRows;
  } else {  // a region: its rows move
    for (int y = s->top; y < s->bottom; y++) {
      int to = (s->first + y) % kRows, from = (s->first + y + 1) % kRows;
      std::memcpy(s->cells[to], s->cells[from], sizeof s->cells[to]);
      std::memcpy(s->attrs[to], s->attrs[from], sizeof s->attrs[to]);
    }
  }
  ClearCells(s, s->bottom, 0, kCols);
}

void Put(Screen* s, uint32_t cp) {
  if (s->wrapPending) {
    s->x = 0;
    LineFeed(s);
    s->wrapPending = false;
  }
  int r = (s->first + s->y) % kRows;
  s->cells[r][s->x] = cp;
  s->attrs[r][s->x] = s->attr;
  if (s->x == kCols - 1)
    s->wrapPending = true;
  else
    s->x++;
}

int Param(const Screen* s, int i, int otherwise) {
  return i < s->nParams && s->params[i] > 0 ? s->params[i] : otherwise;
}

void Sgr(Screen* s) {
  if (s->nParams == 0) s->attr = 0;
  for (int i = 0; i < s->nParams; i++) {
    int p = s->params[i];
    if (p == 0) s->attr = 0;
    else if (p >= 30 && p <= 37) s->attr = static_cast<uint16_t>((s->attr & ~0x0F) | (p - 30));
    else if (p >= 40 && p <= 47) s->attr = static_cast<uint16_t>((s->attr & ~0xF0) | ((p - 40) << 4));
    else if (p == 1 || p == 5) s->attr |= static_cast<uint16_t>(p == 1 ? 0x100 : 0x200);
    else if (p == 38 || p == 48) i += i + 1 < s->nParams && s->params[i + 1] == 2 ? 4 : 2;
  }
}

void Csi(Screen* s, uint8_t final) {
  int clampY = kRows - 1, clampX = kCols - 1;
  s->wrapPending = false;
  switch (final) {
    case 'H': case 'f':
      s->y = std::min(Param(s, 0, 1) - 1, clampY);
      s->x = std::min(Param(s, 1, 1) - 1, clampX);
      break;
    case 'A': s->y = std::max(s->y - Param(s, 0, 1), 0); break;
    case 'B': s->y = std::min(s->y + Param(s, 0, 1), clampY); break;
    case 'C': s->x = std::min(s->x + Param(s, 0, 1), clampX); break;
    case 'D': s->x = std::max(s->x - Param(s, 0, 1), 0); break;
    case 'G': s->x = std::min(Param(s, 0, 1) - 1, clampX); break;
    case 'd': s->y = std::min(Param(s, 0, 1) - 1, clampY); break;
    case 'K': {
      int mode = s->nParams ? s->params[0] : 0;
      ClearCells(s, s->y, mode == 0 ? s->x : 0, mode == 1 ? s->x + 1 : kCols);
      break;
    }
    case 'J': {
      int mode = s->nParams ? s->params[0] : 0;
      if (mode == 0) {
        ClearCells(s, s->y, s->x, kCols);
        for (int y = s->y + 1; y < kRows; y++) ClearCells(s, y, 0, kCols);
      } else if (mode == 1) {
        for (int y = 0; y < s->y; y++) ClearCells(s, y, 0, kCols);
        ClearCells(s, s->y, 0, s->x + 1);
      } else {
        for (int y = 0; y < kRows; y++) ClearCells(s, y, 0, kCols);
      }
      break;
    }
    case 'm':
      if (!s->privateMarker) Sgr(s);
      break;
    case 'r':
      if (!s->privateMarker) {
        int top = Param(s, 0, 1) - 1, bottom = std::min(Param(s, 1, kRows), kRows) - 1;
        if (top < bottom) s->top = top, s->bottom = bottom;
        s->x = s->y = 0;
      }
      break;
    case 'h': case 'l':
      if (s->privateMarker && Param(s, 0, 0) == 1049) {  // the alternate screen, fresh
        for (int y = 0; y < kRows; y++) ClearCells(s, y, 0, kCols);
        s->x = s->y = 0;
      }
      break;
    default: break;  // the rest changes nothing that is shown
  }
}

void ScreenFeed(Screen* s, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; i++) {
    uint8_t b = p[i];
    switch (s->state) {
      case 0:
        if (b >= 0x20 && b < 0x7F) {
          Put(s, b);
        } else if (b >= 0x80) {
          if (b >= 0xC0) {
            s->utfLeft = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
            s->utf = b & (0x3F >> s->utfLeft);
          } else if (s->utfLeft > 0) {
            s->utf = (s->utf << 6) | (b & 0x3F);
            if (--s->utfLeft == 0) Put(s, s->utf);
          }
        } else if (b == '\r') {
          s->x = 0;
          s->wrapPending = false;
        } else if (b == '\n' || b == 0x0B || b == 0x0C) {
          LineFeed(s);
          s->wrapPending = false;
        } else if (b == '\b') {
          if (s->x > 0) s->x--;
          s->wrapPending = false;
        } else if (b == '\t') {
          s->x = std::min((s->x / 8 + 1) * 8, kCols - 1);
        } else if (b == 0x1B) {
          s->state = 1;
        }
        break;
      case 1:
        s->state = 0;
        if (b == '[') {
          s->state = 2;
          s->nParams = 0;
          s->privateMarker = false;
        } else if (b == ']') {
          s->state = 3;
        } else if (b == '(' || b == ')') {
          s->state = 4;
        } else if (b == '7') {
          s->savedX = s->x;
          s->savedY = s->y;
        } else if (b == '8') {
          s->x = s->savedX;
          s->y = s->savedY;
        } else if (b == 'c') {
          ScreenReset(s);
        }
        break;
      case 2:
        if (b >= '0' && b <= '9') {
          if (s->nParams == 0) s->params[s->nParams++] = 0;
          int& v = s->params[s->nParams - 1];
          v = std::min(v * 10 + (b - '0'), 9999);
        } else if (b == ';') {
          if (s->nParams == 0) s->params[s->nParams++] = 0;
          if (s->nParams < 16) s->params[s->nParams++] = 0;
        } else if (b >= 0x3C && b <= 0x3F) {
          s->privateMarker = true;
        } else if (b >= 0x40 && b <= 0x7E) {
          Csi(s, b);
          s->state = 0;
        } else if (b < 0x20 || b > 0x7E) {
          s->state = 0;
        }
        break;
      case 3:
        if (b == 0x07 || b == 0x1B) s->state = 0;
        break;
      default:
        s->state = 0;
        break;
    }
  }
}

bool ScreenShows(Screen* s, const char* what) {
  char line[kCols + 1];
  for (int y = 0; y < kRows; y++) {
    const uint32_t* r = Row(s, y);
    for (int x = 0; x < kCols; x++) line[x] = r[x] < 0x80 ? static_cast<char>(r[x]) : '?';
    line[kCols] = 0;
    if (std::strstr(line, what)) return true;
  }
  return false;
}

struct Terminal {
  int master = -1;
  std::string slave;
  Screen* screen = nullptr;
  long fed = 0;
};

bool TerminalOpen(Terminal* t) {
  if (!OpenPty(&t->master, &t->slave)) return false;
  winsize ws = {kRows, kCols, 0, 0};
  ioctl(t->master, TIOCSWINSZ, &ws);
  t->screen = new Screen;
  ScreenReset(t->screen);
  return true;
}

void TerminalClose(Terminal* t) {
  delete t->screen;
  if (t->master >= 0) close(t->master);
  *t = Terminal{};
}

// Feeds what the program wrote; false when nothing was waiting.
bool TerminalRead(Terminal* t) {
  static uint8_t buf[1 << 16];
  bool any = false;
  ssize_t n;
  while ((n = read(t->master, buf, sizeof buf)) > 0) {
    ScreenFeed(t->screen, buf, static_cast<size_t>(n));
    t->fed += n;
    any = true;
  }
  return any;
}

bool TerminalShows(Terminal* t, const char* what) { return ScreenShows(t->screen, what); }

// Reads the terminal until it shows what, or timeoutS passed. The screen is
// looked at when the output pauses, at most once a millisecond.
bool TerminalAwait(Terminal* t, const char* what, double timeoutS, const std::atomic<bool>* stop = nullptr) {
  Clock::time_point start = Clock::now(), looked = start - std::chrono::seconds(1);
  for (;;) {
    bool any = TerminalRead(t);
    if (!any && Clock::now() - looked >= std::chrono::milliseconds(1)) {
      looked = Clock::now();
      if (TerminalShows(t, what)) return true;
    }
    if (SecondsSince(start) > timeoutS || (stop && stop->load())) return false;
    if (!any) {
      pollfd p = {t->master, POLLIN, 0};
      poll(&p, 1, 1);
    }
  }
}

// ---------------------------------------------------------------- the program

struct Rig {
  const char* program;
  pid_t pid = -1;
  Terminal term;
  int com = -1;       // the host's end of the COM line
  int comSlave = -1;  // held open so that the line exists before the program opens it
  std::string dir;
};

[[noreturn]] void Exec(const std::string& termPath, const std::string& dir, const char* const* argv) {
  setsid();
  int t = open(termPath.c_str(), O_RDWR);
  if (t < 0) _exit(127);
  ioctl(t, TIOCSCTTY, 0);
  dup2(t, 0);
  dup2(t, 1);
  dup2(t, 2);
  if (t > 2) close(t);
  if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
  setenv("TERM", "xterm-256color", 1);
  unsetenv("COLORTERM");
  execvp(argv[0], const_cast<char* const*>(argv));
  _exit(127);
}

int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return remove(path); }

void RigStop(Rig* r) {
  if (r->pid > 0) {
    kill(r->pid, SIGTERM);
    for (int i = 0; i < 300 && waitpid(r->pid, nullptr, WNOHANG) == 0; i++) {
      TerminalRead(&r->term);
      usleep(10000);
    }
    if (kill(r->pid, SIGKILL) == 0) waitpid(r->pid, nullptr, 0);
  }
  TerminalClose(&r->term);
  for (int fd : {r->com, r->comSlave})
    if (fd >= 0) close(fd);
  if (!r->dir.empty()) nftw(r->dir.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
  r->pid = -1;
  r->com = r->comSlave = -1;
}

bool RigStart(Rig* r) {
  char dirTemplate[] = "/tmp/vtrx-e2e-XXXXXX";
  if (!mkdtemp(dirTemplate)) return false;
  r->dir = dirTemplate;
  std::string comPath;
  if (!TerminalOpen(&r->term) || !OpenPty(&r->com, &comPath)) return false;
  r->comSlave = open(comPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios raw;
  if (r->comSlave < 0 || tcgetattr(r->comSlave, &raw) != 0) return false;
  cfmakeraw(&raw);
  tcsetattr(r->comSlave, TCSANOW, &raw);
  std::string device = "d" + comPath;
  const char* argv[] = {r->program, "p1", device.c_str(), nullptr};
  r->pid = fork();
  if (r->pid == 0) Exec(r->term.slave, r->dir, argv);
  // The commander line is the last part of the first frame.
  if (r->pid <= 0 || !TerminalAwait(&r->term, "Commander unknown", 10)) return false;
  return !openView || (write(r->term.master, kAltG, 2) == 2 && TerminalAwait(&r->term, kViewMarker, 10));
}

// ---------------------------------------------------------------- /proc

long ProcField(pid_t pid, const char* file, const char* key) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/%s", pid, file);
  FILE* f = std::fopen(path, "r");
  if (!f) return -1;
  char line[256];
  long v = -1;
  size_t k = std::strlen(key);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, k) == 0) v = std::strtol(line + k, nullptr, 10);
  std::fclose(f);
  return v;
}

// CPU time of every thread of pid so far, in seconds; *mainOut gets the
// main thread's.
double CpuSeconds(pid_t pid, double* mainOut = nullptr, double* mainWaitOut = nullptr) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/task", pid);
  DIR* d = opendir(path);
  if (!d) return 0;
  double total = 0;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    char stat[300];  // room for any task name
    std::snprintf(stat, sizeof stat, "/proc/%d/task/%s/schedstat", pid, e->d_name);
    FILE* f = std::fopen(stat, "r");
    if (!f) continue;
    unsigned long long ns = 0, waited = 0;  // on a CPU; runnable but waiting for one
    if (std::fscanf(f, "%llu %llu", &ns, &waited) >= 1) total += static_cast<double>(ns) / 1e9;
    if (mainOut && std::atoi(e->d_name) == pid) *mainOut = static_cast<double>(ns) / 1e9;
    if (mainWaitOut && std::atoi(e->d_name) == pid) *mainWaitOut = static_cast<double>(waited) / 1e9;
    std::fclose(f);
  }
  closedir(d);
  return total;
}

// ---------------------------------------------------------------- the host

// Sends the transcript down the COM line as fast as the program takes it,
// and takes what the program sends. With presses, Alt-0 is pressed on the
// program's terminal now and then while the transcript streams, and the
// time to its "sca se" on the line is kept.
struct Host {
  const std::string* text;
  int com, term;
  int presses;      // at most this many; 0 for none
  bool pressIdle;   // press with nothing streaming, too
  std::vector<double> latenciesUs;
  std::atomic<bool> stop{false};
  std::atomic<bool> pressed{false};  // all presses done
};

void HostRun(Host* h) {
  size_t at = 0;
  std::string tail;  // received, kept short to match across reads
  bool waiting = false;
  Clock::time_point pressedAt, nextPress = Clock::now() + std::chrono::milliseconds(20);
  std::mt19937 dice(7);
  char buf[1 << 16];
  while (!h->stop.load()) {
    bool streaming = at < h->text->size();
    Clock::time_point now = Clock::now();
    if (static_cast<int>(h->latenciesUs.size()) >= h->presses) h->pressed = true;
    if ((streaming || h->pressIdle) && !waiting && !h->pressed.load() && now >= nextPress) {
      if (write(h->term, kAltZero, 2) == 2) {
        pressedAt = Clock::now();
        waiting = true;
      }
    }
    pollfd p = {h->com, static_cast<short>(POLLIN | (streaming ? POLLOUT : 0)), 0};
    poll(&p, 1, 1);
    if (p.revents & POLLOUT) {
      ssize_t n = write(h->com, h->text->data() + at, std::min<size_t>(h->text->size() - at, 1 << 16));
      if (n > 0) at += static_cast<size_t>(n);
    }
    ssize_t n;
    while ((n = read(h->com, buf, sizeof buf)) > 0) {
      tail.append(buf, static_cast<size_t>(n));
      size_t found = tail.find(kSectorScan);
      if (found != std::string::npos && waiting) {
        h->latenciesUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - pressedAt).count());
        waiting = false;
        nextPress = Clock::now() + std::chrono::microseconds(1000 + dice() % 2000);
      }
      if (found != std::string::npos) tail.erase(0, found + sizeof kSectorScan - 1);
      if (tail.size() > 64) tail.erase(0, tail.size() - 16);
    }
  }
}

struct RoundResult {
  bool ok = false;
  double seconds = 0, cpu = 0, mainCpu = 0, mainWait = 0;
  long reads = 0, writes = 0, peakKb = 0;
  long shown = 0;  // bytes the terminal was fed
  std::vector<double> latenciesUs;
};

RoundResult RunProgram(const char* program, const std::string& text, int presses) {
  RoundResult out;
  Rig r;
  r.program = program;
  if (!RigStart(&r)) {
    std::fprintf(stderr, "%s did not start\n", program);
    RigStop(&r);
    return out;
  }
  Host h;
  h.text = &text;
  h.com = r.com;
  h.term = r.term.master;
  h.presses = presses;
  h.pressIdle = false;
  long reads0 = ProcField(r.pid, "io", "syscr: "), writes0 = ProcField(r.pid, "io", "syscw: ");
  double main0 = 0, main1 = 0, wait0 = 0, wait1 = 0;
  double cpu0 = CpuSeconds(r.pid, &main0, &wait0);
  long fed0 = r.term.fed;
  Clock::time_point t0 = Clock::now();
  std::thread host(HostRun, &h);
  out.ok = TerminalAwait(&r.term, kEndLine, 600);
  out.seconds = SecondsSince(t0);
  out.cpu = CpuSeconds(r.pid, &main1, &wait1) - cpu0;
  out.mainCpu = main1 - main0;
  out.mainWait = wait1 - wait0;
  out.reads = ProcField(r.pid, "io", "syscr: ") - reads0;
  out.writes = ProcField(r.pid, "io", "syscw: ") - writes0;
  out.peakKb = ProcField(r.pid, "status", "VmHWM:");
  out.shown = r.term.fed - fed0;
  h.stop = true;
  host.join();
  out.latenciesUs = h.latenciesUs;
  RigStop(&r);
  return out;
}

RoundResult RunCat(const std::string& path) {
  RoundResult out;
  Terminal t;
  if (!TerminalOpen(&t)) return out;
  const char* argv[] = {"cat", path.c_str(), nullptr};
  Clock::time_point t0 = Clock::now();
  pid_t pid = fork();
  if (pid == 0) Exec(t.slave, "", argv);
  out.ok = TerminalAwait(&t, kEndLine, 600);
  out.seconds = SecondsSince(t0);
  out.shown = t.fed;
  waitpid(pid, nullptr, 0);
  TerminalClose(&t);
  return out;
}

// ---------------------------------------------------------------- tmux

// The same rounds in a real terminal: an 80x50 tmux pane on a server of
// our own, its screen read with capture-pane every few milliseconds.
std::string TmuxRun(const std::string& args) {
  std::string cmd = "tmux -L vtrx-e2e-bench -f /dev/null " + args + " 2>/dev/null";
  std::string out;
  if (FILE* f = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pclose(f);
  }
  return out;
}

bool TmuxAwait(const char* what, double timeoutS) {
  Clock::time_point start = Clock::now();
  while (SecondsSince(start) < timeoutS) {
    if (TmuxRun("capture-pane -p -t bench").find(what) != std::string::npos) return true;
    usleep(2000);
  }
  return false;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Seconds until the end line shows in the pane; cat when program is null.
double TmuxRound(const char* program, const std::string& text, const std::string& path) {
  TmuxRun("kill-server");
  double seconds = -1;
  if (!program) {
    Clock::time_point t0 = Clock::now();
    TmuxRun("new-session -d -s bench -x 80 -y 50 " + Quote("cat " + path + "; sleep 600"));
    if (TmuxAwait(kEndLine, 600)) seconds = SecondsSince(t0);
  } else {
    int com = -1, comSlave = -1;
    std::string comPath;
    char dirTemplate[] = "/tmp/vtrx-e2e-XXXXXX";
    if (OpenPty(&com, &comPath) && mkdtemp(dirTemplate)) {
      comSlave = open(comPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      termios raw;
      tcgetattr(comSlave, &raw);
      cfmakeraw(&raw);
      tcsetattr(comSlave, TCSANOW, &raw);
      TmuxRun("new-session -d -s bench -x 80 -y 50 -c " + std::string(dirTemplate) + " " +
              Quote(std::string(program) + " p1 d" + comPath));
      bool viewOk = true;
      if (TmuxAwait("Commander unknown", 20) && openView) {
        TmuxRun("send-keys -t bench M-g");
        viewOk = TmuxAwait(kViewMarker, 20);
      }
      if (viewOk && TmuxAwait("Commander unknown", 20)) {
        Host h;
        h.text = &text;
        h.com = com;
        h.term = -1;
        h.presses = 0;
        h.pressIdle = false;
        Clock::time_point t0 = Clock::now();
        std::thread host(HostRun, &h);
        if (TmuxAwait(kEndLine, 600)) seconds = SecondsSince(t0);
        h.stop = true;
        host.join();
      }
      TmuxRun("kill-server");
      close(comSlave);
      close(com);
      nftw(dirTemplate, RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
    }
  }
  TmuxRun("kill-server");
  return seconds;
}

// Presses with nothing streaming: the program asleep between them.
std::vector<double> IdlePresses(const char* program, int presses) {
  Rig r;
  r.program = program;
  std::vector<double> out;
  const std::string none;
  if (RigStart(&r)) {
    Host h;
    h.text = &none;
    h.com = r.com;
    h.term = r.term.master;
    h.presses = presses;
    h.pressIdle = true;
    std::thread host(HostRun, &h);
    TerminalAwait(&r.term, "\x01never", 60, &h.pressed);
    h.stop = true;
    host.join();
    out = h.latenciesUs;
  }
  RigStop(&r);
  return out;
}

// Idle: the program started and left alone, its CPU over a few seconds.
void MeasureIdle(const char* program, double* percent, long* rssKb) {
  Rig r;
  r.program = program;
  *percent = -1;
  *rssKb = -1;
  if (RigStart(&r)) {
    TerminalAwait(&r.term, "\x01never", 1);  // settle, keeping its output read
    double cpu0 = CpuSeconds(r.pid);
    Clock::time_point t0 = Clock::now();
    TerminalAwait(&r.term, "\x01never", 5);
    *percent = 100 * (CpuSeconds(r.pid) - cpu0) / SecondsSince(t0);
    *rssKb = ProcField(r.pid, "status", "VmRSS:");
  }
  RigStop(&r);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3, presses = 400;
  bool tmux = false;
  std::vector<const char*> programs;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
      rounds = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--presses") == 0 && i + 1 < argc)
      presses = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--tmux") == 0)
      tmux = true;
    else if (std::strcmp(argv[i], "--view") == 0)
      openView = true;
    else
      programs.push_back(argv[i]);
  }
  if (programs.empty()) programs.push_back(VTRX3_PATH);
  // They run in a directory of their own.
  std::vector<std::string> absolute;
  for (const char* p : programs) {
    char* real = realpath(p, nullptr);
    absolute.push_back(real ? real : p);
    std::free(real);
  }
  signal(SIGPIPE, SIG_IGN);

  std::string text = bench_transcript::Transcript(true);
  text += "\r\n";
  text += kEndLine;
  text += "\r\n";
  char path[] = "/tmp/vtrx-e2e-transcript-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return 1;
  close(fd);
  std::printf("transcript: %.1f MB; terminal: the stand-in, %dx%d on a pseudo-terminal; %d rounds\n",
              static_cast<double>(text.size()) / 1048576.0, kCols, kRows, rounds);

  std::vector<double> cat;
  std::vector<std::vector<RoundResult>> runs(programs.size());
  for (int round = 1; round <= rounds; round++) {
    RoundResult c = RunCat(path);
    cat.push_back(c.seconds);
    std::printf("round %d: cat %.3f s%s", round, c.seconds, c.ok ? "" : " (end not seen)");
    for (size_t p = 0; p < programs.size(); p++) {
      RoundResult r = RunProgram(absolute[p].c_str(), text, 0);
      runs[p].push_back(r);
      std::printf(" | %s %.3f s%s", programs[p], r.seconds, r.ok ? "" : " (end not seen)");
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  double catS = Median(cat);
  std::printf("\ncat: %.3f s, %.1f MB/s\n", catS, static_cast<double>(text.size()) / 1048576.0 / catS);
  for (size_t p = 0; p < programs.size(); p++) {
    std::vector<double> s, cpu, mainCpu, mainWait, reads, writes, peak, shown;
    for (const RoundResult& r : runs[p]) {
      s.push_back(r.seconds);
      cpu.push_back(r.cpu);
      mainCpu.push_back(r.mainCpu);
      mainWait.push_back(r.mainWait);
      reads.push_back(static_cast<double>(r.reads));
      writes.push_back(static_cast<double>(r.writes));
      peak.push_back(static_cast<double>(r.peakKb));
      shown.push_back(static_cast<double>(r.shown));
    }
    double m = Median(s);
    std::printf("%s: %.3f s, %.1f MB/s, %.2f x cat; CPU %.2f s (main thread %.2f s, and %.2f s kept from a CPU by other work); %.0f reads, %.0f writes; peak RSS %.0f kB; "
                "%.1f MB to the terminal\n",
                programs[p], m, static_cast<double>(text.size()) / 1048576.0 / m, m / catS, Median(cpu), Median(mainCpu), Median(mainWait),
                Median(reads), Median(writes), Median(peak), Median(shown) / 1048576.0);
  }

  if (tmux) {
    std::printf("\nin a tmux pane:\n");
    std::vector<double> tcat;
    std::vector<std::vector<double>> tprog(programs.size());
    for (int round = 1; round <= rounds; round++) {
      tcat.push_back(TmuxRound(nullptr, text, path));
      std::printf("round %d: cat %.3f s", round, tcat.back());
      for (size_t p = 0; p < programs.size(); p++) {
        tprog[p].push_back(TmuxRound(absolute[p].c_str(), text, path));
        std::printf(" | %s %.3f s", programs[p], tprog[p].back());
      }
      std::printf("\n");
      std::fflush(stdout);
    }
    double c = Median(tcat);
    std::printf("cat: %.3f s\n", c);
    for (size_t p = 0; p < programs.size(); p++)
      std::printf("%s: %.3f s, %.2f x cat\n", programs[p], Median(tprog[p]), Median(tprog[p]) / c);
  }

  if (presses > 0) {
    std::printf("\nAlt-0 to \"sca se\" on the line while the transcript floods in:\n");
    for (size_t p = 0; p < programs.size(); p++) {
      const char* program = programs[p];
      std::vector<double> l;
      for (int run = 0; run < 5 && static_cast<int>(l.size()) < presses; run++) {
        RoundResult r = RunProgram(absolute[p].c_str(), text, presses - static_cast<int>(l.size()));
        l.insert(l.end(), r.latenciesUs.begin(), r.latenciesUs.end());
      }
      std::printf("%s: %zu presses, p50 %.0f us, p99 %.0f us, max %.0f us\n", program, l.size(), Percentile(l, 0.5),
                  Percentile(l, 0.99), l.empty() ? 0 : *std::max_element(l.begin(), l.end()));
    }
  }

  if (presses > 0) {
    std::printf("\nthe same with nothing streaming:\n");
    for (size_t p = 0; p < programs.size(); p++) {
      std::vector<double> l = IdlePresses(absolute[p].c_str(), presses);
      std::printf("%s: %zu presses, p50 %.0f us, p99 %.0f us, max %.0f us\n", programs[p], l.size(),
                  Percentile(l, 0.5), Percentile(l, 0.99), l.empty() ? 0 : *std::max_element(l.begin(), l.end()));
    }
  }

  std::printf("\nidle (5 s after start-up):\n");
  for (size_t p = 0; p < programs.size(); p++) {
    double percent;
    long rss;
    MeasureIdle(absolute[p].c_str(), &percent, &rss);
    std::printf("%s: %.3f %% of a core, RSS %ld kB\n", programs[p], percent, rss);
  }
  unlink(path);
  return 0;
}
