// sample_host: plays a recorded bulletin-board session onto a
// pseudo-terminal at a modem's pace, so the client can be tried without a
// modem or a game server. The client opens the pseudo-terminal's device as
// its COM port; what it types is echoed back line by line.
//
//   sample_host [--baud N | --fast] [--loop] [--session FILE]
//               [--run PROGRAM [ARG...]]
//
// Without --run it prints the device path and waits for a client to open
// it. With --run it starts PROGRAM on this terminal with the device as its
// COM port ("{pty}" in an ARG stands for the device path; with no ARG,
// "p1 d{pty}", or "1 {pty}" for vtrx2) and exits with its exit code.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static const unsigned char kEmbeddedSession[] = {
#include "sample_session.inc"
};

enum Phase { WAIT_FOR_CLIENT, SETTLE, PLAY, FINISHED };

struct HostState {
  long baud;                        // 0: as fast as the line takes it
  bool loop;                        // play again after a pause
  std::string session;              // the bytes to play
  std::vector<std::string> run;     // program and arguments, empty: none
  int master;                       // our end of the pseudo-terminal
  std::string device;               // the client's end
  int signals;                      // signalfd: child, interrupt, terminate, hang-up
  pid_t child;                      // the program started by --run, or -1
  Phase phase;
  long phaseStartMs;                // when the phase began
  size_t sent;                      // session bytes written so far
  std::string outbox;               // bytes waiting for room on the line
};

static HostState host;

static const int kSettleMs = 500;      // lets the client finish its start-up
static const int kLoopPauseMs = 5000;  // quiet time before a replay
static const int kClientCheckMs = 100; // how often to look for a client
static const int kPaceStepMs = 10;     // the pace's granularity

static long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

static void Usage() {
  fputs("usage: sample_host [--baud N | --fast] [--loop] [--session FILE]\n"
        "                   [--run PROGRAM [ARG...]]\n",
        stderr);
  exit(2);
}

static bool ReadFile(const char* path, std::string* out) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
  fclose(f);
  return true;
}

static void ParseArgs(int argc, char** argv) {
  host.baud = 2400;
  host.loop = false;
  host.session.assign((const char*)kEmbeddedSession, sizeof kEmbeddedSession);
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--fast") {
      host.baud = 0;
    } else if (a == "--loop") {
      host.loop = true;
    } else if (a == "--baud" && i + 1 < argc) {
      host.baud = atol(argv[++i]);
      if (host.baud < 10) Usage();
    } else if (a == "--session" && i + 1 < argc) {
      host.session.clear();
      if (!ReadFile(argv[++i], &host.session)) {
        fprintf(stderr, "sample_host: cannot read %s: %s\n", argv[i], strerror(errno));
        exit(1);
      }
    } else if (a == "--run" && i + 1 < argc) {
      host.run.assign(argv + i + 1, argv + argc);
      return;
    } else {
      Usage();
    }
  }
}

// Opens the pair and leaves the client's end closed, in raw mode: a
// serial line passes bytes unchanged.
static bool OpenLine() {
  host.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128];
  if (host.master < 0 || grantpt(host.master) || unlockpt(host.master) ||
      ptsname_r(host.master, name, sizeof name))
    return false;
  host.device = name;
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

// The pty reports a hang-up while nobody holds the client's end.
static bool ClientPresent() {
  pollfd p = {host.master, POLLIN, 0};
  return poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
}

static std::vector<std::string> ProgramArgs() {
  std::vector<std::string> args(host.run.begin(), host.run.end());
  if (args.size() == 1) {
    const std::string& prog = args[0];
    bool older = prog.size() >= 5 && prog.compare(prog.size() - 5, 5, "vtrx2") == 0;
    if (older) {
      args.push_back("1");
      args.push_back("{pty}");
    } else {
      args.push_back("p1");
      args.push_back("d{pty}");
    }
  }
  for (std::string& a : args) {
    size_t at;
    while ((at = a.find("{pty}")) != std::string::npos) a.replace(at, 5, host.device);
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
    perror("sample_host: fork");
    exit(1);
  }
  if (host.child == 0) {
    sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    execvp(argv[0], argv.data());
    fprintf(stderr, "sample_host: cannot run %s: %s\n", argv[0], strerror(errno));
    _exit(127);
  }
}

static void EnterPhase(Phase p) {
  host.phase = p;
  host.phaseStartMs = NowMs();
  if (p == PLAY) host.sent = 0;
}

// Session bytes due by now at the line's pace.
static size_t BytesDue() {
  if (host.baud == 0) return host.session.size();
  long elapsed = NowMs() - host.phaseStartMs;
  size_t due = (size_t)(elapsed * (host.baud / 10) / 1000);
  return due < host.session.size() ? due : host.session.size();
}

static void FlushOutbox() {
  while (!host.outbox.empty()) {
    ssize_t n = write(host.master, host.outbox.data(), host.outbox.size());
    if (n <= 0) return;  // full (or the client left): try again later
    host.outbox.erase(0, (size_t)n);
  }
}

// The host's echo: what the client types comes back, a carriage return as
// a new line.
static void EchoClient() {
  char buf[512];
  ssize_t n;
  while ((n = read(host.master, buf, sizeof buf)) > 0)
    for (ssize_t i = 0; i < n; i++) {
      host.outbox += buf[i];
      if (buf[i] == '\r') host.outbox += '\n';
    }
}

static void AdvancePlay() {
  size_t due = BytesDue();
  if (due > host.sent && host.outbox.size() < 4096) {
    host.outbox.append(host.session, host.sent, due - host.sent);
    host.sent = due;
  }
  if (host.sent == host.session.size() && host.outbox.empty()) EnterPhase(FINISHED);
}

static int Until(long dueMs, long sinceMs) { return dueMs > sinceMs ? (int)(dueMs - sinceMs) : 0; }

// Milliseconds until the loop has something to do, -1 for none. While
// bytes wait for room, the line's POLLOUT is what wakes the loop.
static int NextTimeout() {
  long since = NowMs() - host.phaseStartMs;
  switch (host.phase) {
    case WAIT_FOR_CLIENT: return kClientCheckMs;
    case SETTLE: return Until(kSettleMs, since);
    case PLAY:
      if (!host.outbox.empty()) return -1;
      if (host.baud == 0) return 0;
      // A few bytes per wake-up rather than a wake-up per byte.
      return kPaceStepMs + Until((long)((host.sent + 1) * 1000 / (size_t)(host.baud / 10)), since);
    case FINISHED: return host.loop ? Until(kLoopPauseMs, since) : -1;
  }
  return -1;
}

static void StepPhase() {
  long since = NowMs() - host.phaseStartMs;
  if (host.phase == WAIT_FOR_CLIENT && ClientPresent()) EnterPhase(SETTLE);
  if (host.phase == SETTLE && since >= kSettleMs) EnterPhase(PLAY);
  if (host.phase == PLAY) AdvancePlay();
  if (host.phase == FINISHED && host.loop && since >= kLoopPauseMs) EnterPhase(PLAY);
  if (host.phase != WAIT_FOR_CLIENT && !ClientPresent()) {
    host.outbox.clear();  // the client left: start over for the next one
    EnterPhase(WAIT_FOR_CLIENT);
  }
}

// Returns the exit code when the host is to end, -1 otherwise.
static int HandleSignal() {
  signalfd_siginfo info;
  if (read(host.signals, &info, sizeof info) != (ssize_t)sizeof info) return -1;
  if (info.ssi_signo == SIGCHLD) {
    int status;
    if (host.child <= 0 || waitpid(host.child, &status, WNOHANG) != host.child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  if (host.child > 0) {
    kill(host.child, SIGTERM);  // the program gives the terminal back, then we follow
    return -1;
  }
  return 0;
}

static int RunLoop() {
  for (;;) {
    pollfd fds[2] = {{host.signals, POLLIN, 0}, {host.master, 0, 0}};
    int n = 1;
    if (host.phase != WAIT_FOR_CLIENT) {
      fds[1].events = (short)(POLLIN | (host.outbox.empty() ? 0 : POLLOUT));
      n = 2;
    }
    if (poll(fds, n, NextTimeout()) < 0 && errno != EINTR) return 1;
    if (fds[0].revents) {
      int code = HandleSignal();
      if (code >= 0) return code;
    }
    if (n == 2 && (fds[1].revents & POLLIN)) EchoClient();
    StepPhase();
    FlushOutbox();
  }
}

int main(int argc, char** argv) {
  ParseArgs(argc, argv);
  host.child = -1;
  if (!OpenLine()) {
    perror("sample_host: pseudo-terminal");
    return 1;
  }
  sigset_t mask, oldMask;
  sigemptyset(&mask);
  int handled[] = {SIGCHLD, SIGINT, SIGTERM, SIGHUP};
  for (int s : handled) sigaddset(&mask, s);
  sigprocmask(SIG_BLOCK, &mask, &oldMask);
  host.signals = signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
  EnterPhase(WAIT_FOR_CLIENT);
  if (host.run.empty()) {
    printf("COM line: %s\nStart the client with:  vtrx3 p1 d%s   (or: vtrx2 1 %s)\n",
           host.device.c_str(), host.device.c_str(), host.device.c_str());
    fflush(stdout);
  } else {
    fprintf(stderr, "sample_host: COM line %s\n", host.device.c_str());
    StartProgram(oldMask);
  }
  return RunLoop();
}
