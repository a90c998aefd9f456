// Key-to-line latency: the built vtrx3 on a pseudo-terminal, Alt-S pressed
// as xterm sends it (ESC s), timed until "shi up\r" has arrived on the
// other end of its COM line, another pseudo-terminal.
//
//   key_latency [benchmark flags] [path of vtrx3]
//
// Each press is one iteration; p50_us and p99_us are over all presses.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#ifndef VTRX3_PATH
#define VTRX3_PATH "vtrx3"
#endif

static const char* programPath = VTRX3_PATH;

static const char kAltS[] = "\x1bs";
static const char kShieldsUp[] = "shi up\r";
static const int kPresses = 500;
static const int kWarmUp = 20;

struct Rig {
  pid_t pid;
  int term;      // the user's terminal, our end
  int com;       // the host's end of the COM line
  int comSlave;  // held open: the line exists before the program opens it
  std::string dir;
  std::string fromCom;  // received on the COM line, not yet matched
};

using Clock = std::chrono::steady_clock;

static bool OpenPty(int* master, std::string* slavePath) {
  *master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (*master < 0) return false;
  char name[128];
  if (grantpt(*master) != 0 || unlockpt(*master) != 0 || ptsname_r(*master, name, sizeof name) != 0)
    return false;
  fcntl(*master, F_SETFL, fcntl(*master, F_GETFL) | O_NONBLOCK);
  *slavePath = name;
  return true;
}

// Reads what fd holds now into *into (nullptr: thrown away).
static void Drain(int fd, std::string* into) {
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0)
    if (into) into->append(buf, static_cast<size_t>(n));
}

// Waits until the program has sent what (or the deadline passed), keeping
// its terminal drained so its screen output never holds it up.
static bool AwaitOnCom(Rig* r, const char* what, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    size_t at = r->fromCom.find(what);
    if (at != std::string::npos) {
      r->fromCom.erase(0, at + strlen(what));
      return true;
    }
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (left <= 0) return false;
    pollfd fds[2] = {{r->com, POLLIN, 0}, {r->term, POLLIN, 0}};
    if (poll(fds, 2, left) < 0 && errno != EINTR) return false;
    if (fds[1].revents) Drain(r->term, nullptr);
    if (fds[0].revents) Drain(r->com, &r->fromCom);
  }
}

// Waits until the program's screen output contains what.
static bool AwaitOnTerminal(Rig* r, const char* what, int timeoutMs) {
  std::string shown;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (shown.find(what) == std::string::npos) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (left <= 0) return false;
    pollfd fds[2] = {{r->term, POLLIN, 0}, {r->com, POLLIN, 0}};
    if (poll(fds, 2, left) < 0 && errno != EINTR) return false;
    if (fds[0].revents) Drain(r->term, &shown);
    if (fds[1].revents) Drain(r->com, &r->fromCom);
  }
  return true;
}

[[noreturn]] static void RunProgram(const std::string& termPath, const std::string& comPath,
                                    const std::string& dir) {
  setsid();
  int t = open(termPath.c_str(), O_RDWR);
  if (t < 0) _exit(127);
  ioctl(t, TIOCSCTTY, 0);
  dup2(t, 0);
  dup2(t, 1);
  dup2(t, 2);
  if (chdir(dir.c_str()) != 0) _exit(127);
  setenv("TERM", "xterm-256color", 1);
  unsetenv("COLORTERM");
  std::string device = "d" + comPath;
  execl(programPath, programPath, "p1", device.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

static bool RigStart(Rig* r) {
  char dirTemplate[] = "/tmp/vtrx-latency-XXXXXX";
  if (!mkdtemp(dirTemplate)) return false;
  r->dir = dirTemplate;
  std::string termPath, comPath;
  if (!OpenPty(&r->term, &termPath) || !OpenPty(&r->com, &comPath)) return false;
  winsize ws = {50, 80, 0, 0};
  ioctl(r->term, TIOCSWINSZ, &ws);
  r->comSlave = open(comPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios raw;
  if (r->comSlave < 0 || tcgetattr(r->comSlave, &raw) != 0) return false;
  cfmakeraw(&raw);
  tcsetattr(r->comSlave, TCSANOW, &raw);
  r->pid = fork();
  if (r->pid == 0) RunProgram(termPath, comPath, r->dir);
  // The commander line is the last part of the first frame.
  return r->pid > 0 && AwaitOnTerminal(r, "Commander unknown", 10000);
}

static int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return remove(path); }

static void RigStop(Rig* r) {
  if (r->pid > 0) {
    (void)!write(r->term, "\x1bx", 2);  // Alt-X, then Y
    usleep(50000);
    (void)!write(r->term, "y", 1);
    for (int i = 0; i < 200 && waitpid(r->pid, nullptr, WNOHANG) == 0; i++) {
      Drain(r->term, nullptr);
      usleep(10000);
    }
    if (kill(r->pid, SIGKILL) == 0) waitpid(r->pid, nullptr, 0);
  }
  for (int fd : {r->term, r->com, r->comSlave})
    if (fd >= 0) close(fd);
  if (!r->dir.empty()) nftw(r->dir.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
}

static double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  size_t at = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[at];
}

// One press: from the write of the key to the last byte of the command.
static bool Press(Rig* r, double* seconds) {
  Drain(r->term, nullptr);
  auto t0 = Clock::now();
  if (write(r->term, kAltS, 2) != 2) return false;
  if (!AwaitOnCom(r, kShieldsUp, 2000)) return false;
  *seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return true;
}

static void BM_AltSKeyToLine(benchmark::State& state) {
  Rig rig{-1, -1, -1, -1, "", ""};
  if (!RigStart(&rig)) {
    state.SkipWithError("vtrx3 did not start (give its path as the argument)");
    RigStop(&rig);
    return;
  }
  double s;
  for (int i = 0; i < kWarmUp; i++) Press(&rig, &s);
  std::vector<double> samples;
  for (auto _ : state) {
    if (!Press(&rig, &s)) {
      state.SkipWithError("no \"shi up\" on the COM line");
      break;
    }
    state.SetIterationTime(s);
    samples.push_back(s * 1e6);
    // A gap, as between a player's presses: the program goes back to sleep.
    usleep(2000);
  }
  RigStop(&rig);
  if (samples.empty()) return;
  state.counters["p50_us"] = Percentile(samples, 0.50);
  state.counters["p99_us"] = Percentile(samples, 0.99);
  state.counters["max_us"] = *std::max_element(samples.begin(), samples.end());
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc > 1) programPath = argv[1];
  benchmark::RegisterBenchmark("BM_AltSKeyToLine", BM_AltSKeyToLine)
      ->Iterations(kPresses)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
