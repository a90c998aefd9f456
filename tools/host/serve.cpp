// vantarion_host: a game host to play the client against. It runs a
// small galaxy (host/sim.h) and serves it to one player on a
// pseudo-terminal, the client's COM port, and to several players at once
// over telnet on the loopback address, at a modem's pace or flat out.
//
//   vantarion_host [--pty] [--telnet PORT] [--bind ADDRESS]
//                  [--seed N] [--scenario NAME] [--start X,Y[,HEADING[,SPEED]]]
//                  [--quick] [--commander NAME] [--tick MS] [--hail TICKS]
//                  [--baud N | --fast] [--log FILE] [--run PROGRAM [ARG...]]
//                  [--release older [--lowest N] [--highest N] [--neutral N] [--wrap]]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/sim.h"
#include "host/telnet_server.h"

constexpr int kMaxLines = kMaxPlayers;
constexpr int kClientCheckMs = 100;  // how often an idle pseudo-terminal is looked at
constexpr int kPaceStepMs = 10;      // the pace's granularity
constexpr int kWireLimit = 65536;    // a caller that reads nothing is let go
// Typed bytes reach the game only while less than this waits to go out to
// the caller: a burst of commands stays in the line (the pseudo-terminal's
// or the socket's buffers hold it) and each is answered in turn, at the
// line's pace, instead of all answers at once overflowing the wire.
constexpr size_t kTypeAhead = 1024;

enum LineKind { LINE_PTY, LINE_TELNET };

struct Line {
  bool used;
  LineKind kind;
  int fd;               // the socket, or the pseudo-terminal's master
  int player;           // the caller's slot in the game
  TelnetPeer* telnet;   // telnet lines only
  std::string wire;     // bytes for the fd, protocol included
  std::string typed;    // received, not yet taken by the game
  bool callerDone;      // the caller sent all it will (telnet end of stream)
  double credit;        // bytes the pace allows now
  bool idle;            // all sent: the next text starts a fresh pace
  bool described;       // the log has the caller's terminal
};

struct Host {
  long baud;            // 0: flat out
  int tickMs;
  bool servePty, serveTelnet;
  int telnetPort;
  std::string bindAddress;
  std::vector<std::string> run;  // the program to start, and its arguments
  SimOptions sim;
  FILE* log;
  int master;           // the pseudo-terminal, -1 when not served
  std::string device;
  bool ptyCaller;       // someone holds the pseudo-terminal's other end
  int listener;
  int boundPort;
  int signals;
  int ticker;           // timerfd of game time
  pid_t child;
  long lastPaceMs;
  Line lines[kMaxLines];
};

static Host host;

static long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

static const char kSynopsis[] =
    "usage: vantarion_host [--pty] [--telnet PORT] [--bind ADDRESS]\n"
    "                      [--seed N] [--scenario NAME] [--start X,Y[,HEADING[,SPEED]]]\n"
    "                      [--quick] [--commander NAME] [--tick MS] [--hail TICKS]\n"
    "                      [--baud N | --fast] [--log FILE] [--run PROGRAM [ARG...]]\n"
    "                      [--release older [--lowest N] [--highest N] [--neutral N] [--wrap]]\n";

static void Usage(const char* why) {
  if (why) fprintf(stderr, "vantarion_host: %s\n", why);
  fprintf(stderr, "%sscenarios:\n%sTry 'vantarion_host --help' for the options.\n", kSynopsis,
          SimScenarioList());
  exit(2);
}

static void Help() {
  printf("%s\n"
         "A Vantarion game host to play the client against.\n\n"
         "  --pty              serve on a pseudo-terminal, the client's COM port (the default)\n"
         "  --telnet PORT      serve over telnet, several players in one galaxy; 0 picks a port\n"
         "  --bind ADDRESS     the telnet address (default 127.0.0.1)\n"
         "  --seed N           the game's dice (default 1)\n"
         "  --scenario NAME    the galaxy to play (default demo)\n"
         "  --start X,Y[,H[,S]]  start sector, heading and speed\n"
         "  --quick            callers go straight aboard\n"
         "  --commander NAME   the first caller's name\n"
         "  --tick MS          the game's time step (default 1000)\n"
         "  --hail TICKS       how often the version query comes (default 300, 0 never)\n"
         "  --baud N, --fast   a modem's pace (default 9600) or flat out\n"
         "  --log FILE         append every line typed\n"
         "  --release older    the older game release, with sector numbers (default newer);\n"
         "                     --lowest N, --highest N, --neutral N its sectors, --wrap its edges meet\n"
         "  --run PROGRAM [ARG...]  start PROGRAM on this terminal against the host;\n"
         "                     {pty} and {port} in ARGs stand for the line\n"
         "  --help, -h         this text\n"
         "  --version, -V      the version\n\n"
         "scenarios:\n%s\n"
         "The manual: man 6 vantarion_host.\n",
         kSynopsis, SimScenarioList());
  exit(ferror(stdout) ? 1 : 0);
}

static void Version() {
  printf("vantarion_host (VTRX) %s\n"
         "A game host for the Vantarion Control Panel: the newer release (1.14) and the\n"
         "older (1.03, --release older)\n",
         VTRX_VERSION);
  exit(ferror(stdout) ? 1 : 0);
}

static long NumberArg(const char* text, long low, long high, const char* what) {
  char* end;
  long v = strtol(text, &end, 10);
  if (end == text || *end || v < low || v > high) Usage(what);
  return v;
}

static void ParseStart(const char* text) {
  double values[4] = {0, 0, 0, 0};
  int n = 0;
  const char* p = text;
  while (n < 4) {
    char* end;
    values[n++] = strtod(p, &end);
    if (end == p) Usage("--start wants X,Y[,HEADING[,SPEED]]");
    if (*end == 0) break;
    if (*end != ',') Usage("--start wants X,Y[,HEADING[,SPEED]]");
    p = end + 1;
  }
  if (n < 2 || values[0] < -kMaxCoordinate || values[0] > kMaxCoordinate ||
      values[1] < -kMaxCoordinate || values[1] > kMaxCoordinate || values[3] < 0 || values[3] > kMaxWarp)
    Usage("--start: a sector inside the perimeter, a speed 0..20");
  host.sim.hasStart = true;
  host.sim.startX = (long)values[0];
  host.sim.startY = (long)values[1];
  host.sim.startHeading = (int)values[2];
  host.sim.startSpeed = values[3] >= 1 ? (double)(long)values[3] : values[3];
}

// The older release places a ship by one sector number: N[,HEADING[,SPEED]].
static void ParseOlderStart(const char* text) {
  double values[3] = {0, 0, 0};
  int n = 0;
  const char* p = text;
  while (n < 3) {
    char* end;
    values[n++] = strtod(p, &end);
    if (end == p || (*end && *end != ',')) Usage("--start wants SECTOR[,HEADING[,SPEED]] in the older release");
    if (*end == 0) break;
    p = end + 1;
  }
  const SimOptions& o = host.sim;
  if (values[0] < o.lowestSector || values[0] > o.highestSector || values[2] < 0 || values[2] > kMaxWarp)
    Usage("--start: a sector of the galaxy, a speed 0..20");
  host.sim.startSector = (long)values[0];
  host.sim.startHeading = (int)values[1];
  host.sim.startSpeed = values[2] >= 1 ? (double)(long)values[2] : values[2];
  host.sim.hasStart = true;
}

// What the release needs of the galaxy's numbers, checked once all are read.
static void CheckRelease(const char* start) {
  SimOptions& o = host.sim;
  if (!o.older) {
    if (start) ParseStart(start);
    return;
  }
  long sectors = o.highestSector - o.lowestSector + 1;
  if (sectors < 9) Usage("--lowest and --highest want a galaxy of at least 3 by 3 sectors");
  if (o.neutralZone < o.lowestSector || o.neutralZone > o.highestSector)
    Usage("--neutral wants a sector of the galaxy");
  if (start) ParseOlderStart(start);
}

static void ParseArgs(int argc, char** argv) {
  host.baud = 9600;
  host.tickMs = 1000;
  host.bindAddress = "127.0.0.1";
  host.sim.seed = 1;
  host.sim.scenario = "demo";
  host.sim.hailTicks = 300;
  host.sim.lowestSector = 100;
  host.sim.highestSector = 499;
  host.sim.neutralZone = 290;
  host.sim.startSector = -1;
  const char* start = nullptr;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    bool more = i + 1 < argc;
    if (a == "--pty") {
      host.servePty = true;
    } else if (a == "--telnet" && more) {
      host.serveTelnet = true;
      host.telnetPort = (int)NumberArg(argv[++i], 0, 65535, "--telnet wants a port, 0 for any");
    } else if (a == "--bind" && more) {
      host.bindAddress = argv[++i];
    } else if (a == "--seed" && more) {
      host.sim.seed = (uint32_t)NumberArg(argv[++i], 0, 4294967295L, "--seed wants a number");
    } else if (a == "--scenario" && more) {
      host.sim.scenario = argv[++i];
    } else if (a == "--start" && more) {
      start = argv[++i];
    } else if (a == "--release" && more) {
      std::string r = argv[++i];
      if (r != "older" && r != "newer") Usage("--release wants older or newer");
      host.sim.older = r == "older";
    } else if (a == "--lowest" && more) {
      host.sim.lowestSector = NumberArg(argv[++i], 0, 32767, "--lowest wants a sector number 0..32767");
    } else if (a == "--highest" && more) {
      host.sim.highestSector = NumberArg(argv[++i], 0, 32767, "--highest wants a sector number 0..32767");
    } else if (a == "--neutral" && more) {
      host.sim.neutralZone = NumberArg(argv[++i], 0, 32767, "--neutral wants a sector number");
    } else if (a == "--wrap") {
      host.sim.wraps = true;
    } else if (a == "--quick") {
      host.sim.quick = true;
    } else if (a == "--commander" && more) {
      host.sim.commander = argv[++i];
    } else if (a == "--tick" && more) {
      host.tickMs = (int)NumberArg(argv[++i], 1, 60000, "--tick wants milliseconds");
    } else if (a == "--hail" && more) {
      host.sim.hailTicks = (int)NumberArg(argv[++i], 0, 1000000, "--hail wants ticks, 0 for never");
    } else if (a == "--baud" && more) {
      host.baud = NumberArg(argv[++i], 10, 1000000, "--baud wants 10 or more");
    } else if (a == "--fast") {
      host.baud = 0;
    } else if (a == "--log" && more) {
      host.log = fopen(argv[++i], "a");
      if (!host.log) {
        fprintf(stderr, "vantarion_host: cannot open %s: %s\n", argv[i], strerror(errno));
        exit(1);
      }
    } else if (a == "--run" && more) {
      host.run.assign(argv + i + 1, argv + argc);
      break;
    } else if (a == "--help" || a == "-h") {
      Help();
    } else if (a == "--version" || a == "-V") {
      Version();
    } else {
      Usage(("what is " + a + "?").c_str());
    }
  }
  CheckRelease(start);
  if (!host.servePty && !host.serveTelnet) host.servePty = true;
}

// --- lines ---

static void TypedOnLine(void* context, const char* bytes, size_t n) {
  static_cast<Line*>(context)->typed.append(bytes, n);
}

static size_t Unsent(const Line& l) { return galaxy.players[l.player].out.size() + l.wire.size(); }

// The game takes what was typed, byte by byte, while its answers keep up.
static void LineTake(Line& l) {
  size_t taken = 0;
  while (taken < l.typed.size() && Unsent(l) < kTypeAhead) SimInput(l.player, &l.typed[taken++], 1);
  l.typed.erase(0, taken);
}

static Line* LineOpen(LineKind kind, int fd) {
  for (Line& l : host.lines) {
    if (l.used) continue;
    int player = SimConnect();
    if (player < 0) return nullptr;
    l = Line{};
    l.used = true;
    l.idle = true;
    l.kind = kind;
    l.fd = fd;
    l.player = player;
    if (kind == LINE_TELNET) {
      l.telnet = TelnetPeerStart(&l.wire, TypedOnLine, &l);
      if (!l.telnet) {
        SimDisconnect(player);
        l.used = false;
        return nullptr;
      }
    }
    return &l;
  }
  return nullptr;
}

static void LineClose(Line& l) {
  if (!l.used) return;
  SimDisconnect(l.player);
  TelnetPeerFree(l.telnet);
  if (l.kind == LINE_TELNET) close(l.fd);
  if (l.kind == LINE_PTY) host.ptyCaller = false;
  l = Line{};
}

// The game's text goes onto the wire at the line's pace.
static void LinePace(Line& l, long elapsedMs) {
  std::string& out = galaxy.players[l.player].out;
  if (out.empty()) {
    l.idle = true;
    return;
  }
  size_t n = out.size();
  if (host.baud > 0) {
    // An idle line saves up no burst: the time it stood idle does not
    // count, and its first character goes at once.
    if (l.idle) l.credit = 1;
    else l.credit += elapsedMs * (host.baud / 10.0) / 1000.0;
    l.idle = false;
    if (l.credit < 1) return;
    if ((double)n > l.credit) n = (size_t)l.credit;
    l.credit -= (double)n;
  }
  if (l.telnet)
    TelnetPeerSend(l.telnet, out.data(), n);
  else
    l.wire.append(out, 0, n);
  out.erase(0, n);
  if (out.empty()) l.idle = true;
}

static void LineFlush(Line& l) {
  while (!l.wire.empty()) {
    ssize_t n = l.kind == LINE_TELNET ? send(l.fd, l.wire.data(), l.wire.size(), MSG_NOSIGNAL)
                                      : write(l.fd, l.wire.data(), l.wire.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // full: POLLOUT brings us back
    l.wire.erase(0, (size_t)n);
  }
}

// One read; nothing more is read while the game has not taken it all.
static void LineRead(Line& l) {
  char buf[4096];
  ssize_t n;
  do n = read(l.fd, buf, sizeof buf);
  while (n < 0 && errno == EINTR);
  if (n < 0 && errno == EAGAIN) return;
  if (n <= 0) {
    // A telnet caller that ends its stream still gets its answers.
    if (l.kind == LINE_TELNET && n == 0)
      l.callerDone = true;
    else if (l.kind == LINE_TELNET || errno == EIO)
      LineClose(l);
    return;
  }
  if (l.telnet) {
    TelnetPeerReceive(l.telnet, buf, (size_t)n);
    if (TelnetPeerBroken(l.telnet)) {
      LineClose(l);
      return;
    }
  } else {
    l.typed.append(buf, (size_t)n);
  }
  LineTake(l);
}

// --- the pseudo-terminal ---

static bool OpenPty() {
  host.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128];
  if (host.master < 0 || grantpt(host.master) || unlockpt(host.master) ||
      ptsname_r(host.master, name, sizeof name))
    return false;
  host.device = name;
  // A serial line passes bytes unchanged.
  int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) return false;
  termios t;
  tcgetattr(slave, &t);
  cfmakeraw(&t);
  tcsetattr(slave, TCSANOW, &t);
  close(slave);
  fcntl(host.master, F_SETFL, fcntl(host.master, F_GETFL) | O_NONBLOCK);
  return true;
}

// The pseudo-terminal reports a hang-up while nobody holds the other end.
static bool PtyCallerPresent() {
  pollfd p = {host.master, POLLIN, 0};
  return poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
}

static void WatchPty() {
  if (host.master < 0) return;
  bool present = PtyCallerPresent();
  if (present && !host.ptyCaller) {
    if (LineOpen(LINE_PTY, host.master)) host.ptyCaller = true;
  } else if (!present && host.ptyCaller) {
    for (Line& l : host.lines)
      if (l.used && l.kind == LINE_PTY) LineClose(l);
  }
}

// --- telnet ---

static bool Listen() {
  host.listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (host.listener < 0) return false;
  int on = 1;
  setsockopt(host.listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons((uint16_t)host.telnetPort);
  if (inet_pton(AF_INET, host.bindAddress.c_str(), &a.sin_addr) != 1) {
    fprintf(stderr, "vantarion_host: %s is not an IPv4 address\n", host.bindAddress.c_str());
    return false;
  }
  socklen_t len = sizeof a;
  if (bind(host.listener, (sockaddr*)&a, sizeof a) != 0 || listen(host.listener, 8) != 0 ||
      getsockname(host.listener, (sockaddr*)&a, &len) != 0)
    return false;
  host.boundPort = ntohs(a.sin_port);
  return true;
}

static void Accept() {
  for (;;) {
    int fd = accept4(host.listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (!LineOpen(LINE_TELNET, fd)) {
      const char full[] = "\r\nAll nodes are busy. Call again later.\r\n";
      send(fd, full, sizeof full - 1, MSG_NOSIGNAL);
      close(fd);
    }
  }
}

// --- the program started on the line ---

static std::vector<std::string> ProgramArgs() {
  std::vector<std::string> args(host.run.begin(), host.run.end());
  // The older release's program takes the port and its place as they are.
  if (args.size() == 1 && host.sim.older) {
    args.push_back("1");
    args.push_back(host.master >= 0 ? "{pty}" : "telnet://127.0.0.1:{port}");
  } else if (args.size() == 1) {
    args.push_back("p1");
    args.push_back(host.master >= 0 ? "d{pty}" : "dtelnet://127.0.0.1:{port}");
  }
  std::string port = std::to_string(host.boundPort);
  for (std::string& a : args) {
    size_t at;
    while ((at = a.find("{pty}")) != std::string::npos) a.replace(at, 5, host.device);
    while ((at = a.find("{port}")) != std::string::npos) a.replace(at, 6, port);
  }
  return args;
}

static void StartProgram(const sigset_t& oldMask) {
  std::vector<std::string> args = ProgramArgs();
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  host.child = fork();
  if (host.child < 0) {
    perror("vantarion_host: fork");
    exit(1);
  }
  if (host.child == 0) {
    sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    execvp(argv[0], argv.data());
    fprintf(stderr, "vantarion_host: cannot run %s: %s\n", argv[0], strerror(errno));
    _exit(127);
  }
}

// The exit code when the host is to end, -1 otherwise.
static int HandleSignal() {
  signalfd_siginfo info;
  if (read(host.signals, &info, sizeof info) != (ssize_t)sizeof info) return -1;
  if (info.ssi_signo == SIGCHLD) {
    int status;
    if (host.child <= 0 || waitpid(host.child, &status, WNOHANG) != host.child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  if (host.child > 0) {
    kill(host.child, SIGTERM);  // the program gives its terminal back, then we follow
    return -1;
  }
  return 0;
}

// The log: each typed line as "tick node line"; a telnet caller's
// terminal is noted once, with its first line.
static void LogLine(int player, const std::string& text) {
  if (!host.log) return;
  for (Line& l : host.lines) {
    if (!l.used || l.player != player || !l.telnet || l.described) continue;
    int cols, rows;
    TelnetPeerWindow(l.telnet, &cols, &rows);
    fprintf(host.log, "%ld %d (terminal %s, %dx%d)\n", galaxy.tick, player + 1,
            *TelnetPeerTerminal(l.telnet) ? TelnetPeerTerminal(l.telnet) : "unknown", cols, rows);
    l.described = true;
  }
  fprintf(host.log, "%ld %d %s\n", galaxy.tick, player + 1, text.c_str());
  fflush(host.log);
}

// --- the loop ---

static bool AnyPacedOutput() {
  for (const Line& l : host.lines)
    if (l.used && !galaxy.players[l.player].out.empty()) return true;
  return false;
}

static void Step() {
  long now = NowMs();
  long elapsed = now - host.lastPaceMs;
  host.lastPaceMs = now;
  for (Line& l : host.lines) {
    if (!l.used) continue;
    Player& p = galaxy.players[l.player];
    // A telnet caller is hung up on; a pseudo-terminal cannot hang up,
    // so whoever holds it next gets the banner again.
    bool answered = l.typed.empty() && p.out.empty() && l.wire.empty();
    if ((p.hangUp && p.out.empty() && l.wire.empty()) || (l.callerDone && answered)) {
      LineClose(l);
      continue;
    }
    LinePace(l, elapsed);
    LineFlush(l);
    LineTake(l);
    if (l.wire.size() > kWireLimit) LineClose(l);
  }
}

static int RunLoop() {
  host.lastPaceMs = NowMs();
  for (;;) {
    pollfd fds[4 + kMaxLines];
    int n = 0;
    fds[n++] = {host.signals, POLLIN, 0};
    fds[n++] = {host.ticker, POLLIN, 0};
    int listenAt = -1;
    if (host.listener >= 0) {
      listenAt = n;
      fds[n++] = {host.listener, POLLIN, 0};
    }
    int index[kMaxLines];
    for (int i = 0; i < kMaxLines; i++) {
      Line& l = host.lines[i];
      index[i] = -1;
      if (!l.used) continue;
      index[i] = n;
      bool reading = l.typed.empty() && !l.callerDone;
      fds[n++] = {l.fd, (short)((reading ? POLLIN : 0) | (l.wire.empty() ? 0 : POLLOUT)), 0};
    }
    int timeout = -1;
    if (host.master >= 0 && !host.ptyCaller) timeout = kClientCheckMs;
    if (AnyPacedOutput()) timeout = host.baud > 0 ? kPaceStepMs : 0;
    if (poll(fds, (nfds_t)n, timeout) < 0 && errno != EINTR) return 1;
    if (fds[0].revents) {
      int code = HandleSignal();
      if (code >= 0) return code;
    }
    if (fds[1].revents) {
      uint64_t expired = 0;
      if (read(host.ticker, &expired, sizeof expired) == (ssize_t)sizeof expired)
        for (uint64_t k = 0; k < expired && k < 10; k++) SimTick();
    }
    if (listenAt >= 0 && fds[listenAt].revents) Accept();
    for (int i = 0; i < kMaxLines; i++) {
      Line& l = host.lines[i];
      if (index[i] < 0 || !l.used) continue;
      short r = fds[index[i]].revents;
      if (r & POLLIN) LineRead(l);
      if (l.used && (r & (POLLHUP | POLLERR)) && !(r & POLLIN)) {
        if (l.kind == LINE_TELNET) LineClose(l);
      }
    }
    WatchPty();
    Step();
  }
}

static void Shutdown() {
  for (Line& l : host.lines) LineClose(l);
  if (host.listener >= 0) close(host.listener);
  if (host.master >= 0) close(host.master);
  if (host.log) fclose(host.log);
}

int main(int argc, char** argv) {
  host.master = -1;
  host.listener = -1;
  host.child = -1;
  ParseArgs(argc, argv);
  if (!SimInit(host.sim)) Usage("no such scenario");
  galaxy.lineTyped = LogLine;
  if (host.servePty && !OpenPty()) {
    perror("vantarion_host: pseudo-terminal");
    return 1;
  }
  if (host.serveTelnet && !Listen()) {
    fprintf(stderr, "vantarion_host: cannot listen on %s:%d: %s\n", host.bindAddress.c_str(),
            host.telnetPort, strerror(errno));
    return 1;
  }
  sigset_t mask, oldMask;
  sigemptyset(&mask);
  const int handled[] = {SIGCHLD, SIGINT, SIGTERM, SIGHUP};
  for (int s : handled) sigaddset(&mask, s);
  sigprocmask(SIG_BLOCK, &mask, &oldMask);
  signal(SIGPIPE, SIG_IGN);
  host.signals = signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
  host.ticker = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  itimerspec every{};
  every.it_interval.tv_sec = host.tickMs / 1000;
  every.it_interval.tv_nsec = (long)(host.tickMs % 1000) * 1000000L;
  every.it_value = every.it_interval;
  timerfd_settime(host.ticker, 0, &every, nullptr);
  FILE* notes = host.run.empty() ? stdout : stderr;  // with --run the terminal is the program's
  const char* client = host.sim.older ? "vtrx2 1 " : "vtrx3 p1 d";
  if (host.master >= 0)
    fprintf(notes, "COM line: %s\nStart the client with:  %s%s\n", host.device.c_str(), client,
            host.device.c_str());
  if (host.listener >= 0)
    fprintf(notes, "Telnet: %s:%d\nStart the client with:  %stelnet://%s:%d\n",
            host.bindAddress.c_str(), host.boundPort, client, host.bindAddress.c_str(), host.boundPort);
  fflush(notes);
  if (!host.run.empty()) StartProgram(oldMask);
  int code = RunLoop();
  Shutdown();
  return code;
}
