#include "job.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

// What the forked processes need, prepared before the fork.
struct JobSetup {
  int termSlave;
  const char* workdir;
  char** argv;
  char** envp;
  int report;     // write end: the program's exec failure (errno); closed on exec
  int statusOut;  // write end: the program's pid, then its wait status
  int releaseIn;  // read end: end of file lets the leader go
};

static long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

static void CloseFd(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

// Signals a job starts with at their defaults, whatever the harness was given.
static const int kJobSignals[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP,  SIGPIPE,
                                  SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGWINCH};

// In the program's process, forked by the leader: async-signal-safe only.
[[noreturn]] static void ExecProgram(const JobSetup& j) {
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  for (int sig : kJobSignals) sigaction(sig, &dfl, nullptr);
  // Its own process group in the foreground, as a shell runs a job.
  setpgid(0, 0);
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, nullptr);
  tcsetpgrp(j.termSlave, getpid());
  sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
  dup2(j.termSlave, 0);
  dup2(j.termSlave, 1);
  dup2(j.termSlave, 2);
  if (chdir(j.workdir) == 0) execve(j.argv[0], j.argv, j.envp);
  int err = errno;
  (void)!write(j.report, &err, sizeof err);
  _exit(127);
}

// Closes every descriptor but the ones the leader needs: a copy of the
// harness's COM master kept here would hold the carrier up.
static void CloseAllBut(int keep[], int n) {
  std::sort(keep, keep + n);
  unsigned from = 3;
  for (int i = 0; i <= n; i++) {
    unsigned to = i < n ? (unsigned)keep[i] : ~0U;
    if (to > from && syscall(SYS_close_range, from, to - 1, 0) != 0)
      for (unsigned fd = from; fd < to && fd < 4096; fd++) close((int)fd);
    from = to + 1;
  }
}

// The session leader, forked from the harness: async-signal-safe only.
[[noreturn]] static void RunLeader(const JobSetup& j) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int keep[] = {j.termSlave, j.report, j.statusOut, j.releaseIn};
  CloseAllBut(keep, 4);
  setsid();
  ioctl(j.termSlave, TIOCSCTTY, 0);
  pid_t program = fork();
  if (program == 0) ExecProgram(j);
  close(j.report);
  int status = 127 << 8;
  (void)!write(j.statusOut, &program, sizeof program);
  if (program > 0)
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
  (void)!write(j.statusOut, &status, sizeof status);
  char c;
  while (read(j.releaseIn, &c, 1) < 0 && errno == EINTR) {
  }
  _exit(0);
}

// Reads exactly n bytes, waiting at most timeoutMs (0: only what is there).
static bool ReadFully(int fd, void* into, size_t n, int timeoutMs) {
  long deadline = NowMs() + timeoutMs;
  char* p = (char*)into;
  while (n > 0) {
    long left = deadline - NowMs();
    pollfd pf = {fd, POLLIN, 0};
    if (left < 0 || poll(&pf, 1, (int)left) <= 0) return false;
    ssize_t r = read(fd, p, n);
    if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN)) return false;
    if (r > 0) {
      p += r;
      n -= (size_t)r;
    }
  }
  return true;
}

static std::vector<char*> CStrings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (std::string& x : v) out.push_back(x.data());
  out.push_back(nullptr);
  return out;
}

bool JobStart(Job* j, const std::vector<std::string>& argv, const std::vector<std::string>& env,
              int termSlave, const std::string& workdir) {
  *j = Job{-1, -1, -1, -1, false, -1};
  std::vector<std::string> argStrings = argv, envStrings = env;
  std::vector<char*> args = CStrings(argStrings), envp = CStrings(envStrings);
  int report[2], status[2], release[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  if (pipe2(status, O_CLOEXEC) != 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (pipe2(release, O_CLOEXEC) != 0) release[0] = release[1] = -1;
  JobSetup setup = {termSlave, workdir.c_str(), args.data(), envp.data(),
                    report[1], status[1],       release[0]};
  j->leader = release[0] >= 0 ? fork() : -1;
  if (j->leader == 0) RunLeader(setup);
  close(report[1]);
  close(status[1]);
  CloseFd(&release[0]);
  j->statusFd = status[0];
  j->releaseFd = release[1];
  int err = 0;
  bool started = j->leader > 0 && ReadFully(j->statusFd, &j->pid, sizeof j->pid, 5000) &&
                 j->pid > 0 && read(report[0], &err, sizeof err) == 0;  // end of file: exec'd
  close(report[0]);
  if (!started) {
    fprintf(stderr, "harness: cannot run %s: %s\n", argv[0].c_str(), strerror(err));
    JobEnd(j);
  }
  return started;
}

bool JobEnded(Job* j, int timeoutMs) {
  int status;
  if (j->exited) return true;
  if (j->statusFd < 0 || !ReadFully(j->statusFd, &status, sizeof status, timeoutMs)) return false;
  j->exited = true;
  j->exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

// The leader reports an end as soon as it has reaped the program, far too
// soon for the pid to be taken by another process.
void JobSignal(Job* j, int sig) {
  if (j->pid > 0 && !JobEnded(j, 0)) kill(j->pid, sig);
}

void JobEnd(Job* j) {
  JobSignal(j, SIGKILL);
  CloseFd(&j->releaseFd);
  if (j->leader > 0) waitpid(j->leader, nullptr, 0);
  j->leader = -1;
  CloseFd(&j->statusFd);
}
